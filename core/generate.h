#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The fourteen setting texts of one run, exactly as the generate command hands them over.
struct SettingValues {
    QString muki;
    QString gyousuu;
    QString retsusuu;
    QString page_title;
    QString page_title_align;
    QString page_size;
    QString image_title;
    QString image_width;
    QString image_height;
    QString cell_height;
    QString font_name;
    QString font_size;
    QString output_name;
    QString datetime_type;
};

// What a run shows the user. Boxes are modal: each call returns when the user closed it.
class GenerationUi {
public:
    virtual ~GenerationUi() = default;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    // Called before picture `done` of `total` is prepared, and once with done == total.
    virtual void progress(int done, int total)
    {
        (void)done;
        (void)total;
    }
    // Called with the document's full path once it is saved, before the success box.
    virtual void saved(const QString& path) { (void)path; }
};

// Where a run looks for its template and writes its document.
struct GenerationPlaces {
    QString start_dir;      // the start directory; the template is looked for from here
    QString executable_dir; // the running executable's folder
    QString template_path;  // when not empty, used instead of the lookup
    QString output_dir;     // when not empty, used instead of the desktop folder
};

// The local date and time, without zone, that a picture's titles show under
// the time source `datetime_type` ("撮影日時": EXIF DateTimeOriginal, else the
// file's creation time; "画像作成日時"; "画像更新日時"; any other: now).
// Throws Failure when the file's time cannot be read.
QDateTime get_image_time(const QString& source, const QString& datetime_type);

// One generation run. Returns true after the document is saved and the success
// box closed; false after the missing-template box. Throws ZumorekaError (empty
// list, failed save) and passes every other Failure on. Sets `current_filename`
// to each picture's path before that picture is prepared.
bool generate_docx(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                   GenerationUi& ui, QString& current_filename);
