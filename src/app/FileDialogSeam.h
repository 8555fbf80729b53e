#pragma once
// Every file dialog of the program goes through here, so that tests can pick
// a file (or cancel) instead of blocking on a dialog.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace marlox {

class FileDialogSeam {
public:
    struct SaveRequest {
        QStringList nameFilters;       // "TXT-файл (*.txt)", ...
        QString defaultSuffix;         // added when the chosen name has none
        bool confirmOverwrite = true;  // the platform's question before replacing a file
        QString suggestedFile;         // folder and name the dialog opens with; empty: the dialog's own
    };

    // The chosen file name; empty when the user cancelled.
    using SaveHandler = std::function<QString(QWidget* parent, const SaveRequest& request)>;

    static QString GetSaveFileName(QWidget* parent, const SaveRequest& request);

    // Replaces the real dialog; an empty handler restores it.
    static void SetSaveHandler(SaveHandler handler);

    struct FolderRequest {
        QString title;
        QString startFolder;
        QString defaultButton;  // a button that returns Answer::Default
    };
    struct FolderAnswer {
        enum Kind { Cancelled, Folder, Default } kind = Cancelled;
        QString folder;  // for Folder
    };
    using FolderHandler = std::function<FolderAnswer(QWidget* parent, const FolderRequest& request)>;

    static FolderAnswer GetFolder(QWidget* parent, const FolderRequest& request);
    // Replaces the real folder dialog; an empty handler restores it.
    static void SetFolderHandler(FolderHandler handler);
};

}  // namespace marlox
