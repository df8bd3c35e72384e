// Time from starting the window program's process to the first paint of its
// window (goal: under 300 ms). The parent takes the clock, then starts itself
// as the child, which builds the window as the program does and reports when
// the window first paints. Uses whatever platform the environment gives:
// Xvfb (DISPLAY) or QT_QPA_PLATFORM=offscreen.
//
//   cmake --build build --target window_start_bench
//   DISPLAY=:99 build/bin/window_start_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "platform/settings_store.h"
#include "settings/persistence.h"
#include "ui/fonts.h"
#include "ui/zumoreka_application.h"

namespace {

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports the time of the first paint of the watched window and quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(long long started) : started_(started) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::printf("%.1f\n", static_cast<double>(now_ns() - started_) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long started_;
    bool done_ = false;
};

int child(int argc, char** argv, long long started)
{
    QApplication app(argc, argv);
    use_japanese_ui_font();
    QWidget root;
    const auto store = platform::default_settings_store();
    ZumorekaApplication window(root, *store, GenerationPlaces{}, {});
    FirstPaint watch(started);
    root.installEventFilter(&watch);
    root.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child")
        return child(argc, argv, std::atoll(argv[2]));

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 10;
    // A settings key of its own, so that no first-run box waits for a click.
    QTemporaryDir config;
    auto store = platform::settings_store_at(QDir(config.path()).filePath("Velmoria").toStdString(), "Zumoreka");
    settings::create_settings_key(*store);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        process.setProcessEnvironment(environment);
        const long long started = now_ns();
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child"), QString::number(started)});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "the window did not paint within 30 s\n");
            return 1;
        }
        times.push_back(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    std::printf("window shown after start: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}
