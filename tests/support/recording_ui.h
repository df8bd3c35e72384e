#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "generate/generate.h"

namespace test_support {

// What a run shows, for tests: every box closes at once, and the boxes, the
// progress calls and the saved paths are kept in the order they came.
class RecordingUi : public GenerationUi {
public:
    void show_error(const QString& title, const QString& text) override { shown_.push_back({true, title, text}); }
    void show_info(const QString& title, const QString& text) override { shown_.push_back({false, title, text}); }
    void progress(int done, int total) override { progress_calls_.emplace_back(done, total); }
    void saved(const QString& path) override { saved_paths_ << path; }

    // (title, text) of every box, error or information.
    std::vector<std::pair<QString, QString>> boxes() const
    {
        std::vector<std::pair<QString, QString>> boxes;
        for (const Box& box : shown_)
            boxes.emplace_back(box.title, box.text);
        return boxes;
    }

    // Every box as "error | TITLE | TEXT" or "info | TITLE | TEXT".
    std::vector<std::string> box_lines() const
    {
        std::vector<std::string> lines;
        for (const Box& box : shown_)
            lines.push_back((box.error ? "error | " : "info | ") + box.title.toStdString() + " | " +
                            box.text.toStdString());
        return lines;
    }

    // The box lines, one a line: what a failed assertion tells.
    std::string box_report() const
    {
        std::string report;
        for (const std::string& line : box_lines())
            report += line + '\n';
        return report;
    }

    // (done, total) of every progress call.
    const std::vector<std::pair<int, int>>& progress_calls() const { return progress_calls_; }

    // Every saved document; a run saved in volumes gives them in their order.
    const QStringList& saved_paths() const { return saved_paths_; }

    // The last saved document; empty when none was saved.
    QString saved_path() const { return saved_paths_.isEmpty() ? QString() : saved_paths_.back(); }

private:
    struct Box {
        bool error;
        QString title;
        QString text;
    };

    std::vector<Box> shown_;
    std::vector<std::pair<int, int>> progress_calls_;
    QStringList saved_paths_;
};

} // namespace test_support
