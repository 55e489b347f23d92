#pragma once
// The import dialog of Gerber and drill files: one row per file with what it
// was read as and the document layer that receives it (picked from the
// document's layers or typed: a new name makes a new layer; an empty one
// leaves the file out). Every file is read when the dialog is filled, so a
// file that cannot be read is reported before the dialog shows, and OK adds
// all files or none.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "import/Fabimport.h"

class QTableWidget;
class TVemoDocument;

namespace app {

class TFabImportForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "ガーバ / ドリルファイルのインポート";
    // The table's columns.
    enum { kFileColumn, kReadAsColumn, kObjectsColumn, kLayerColumn };

    explicit TFabImportForm(QWidget* parent = nullptr);

    // Reads the files and fills the table for document; false, with the
    // reader's message (file, line, command), when one cannot be read.
    bool Load(const std::vector<std::string>& paths, TVemoDocument* document, std::string& error);
    // The OK button's work: each file with a layer is added as one group.
    // False, with the reason, when nothing could be added.
    bool Import(TFabImportResult& result, std::string& error);

    QTableWidget* Table() { return table_; }
    // The destination typed or picked in row r.
    std::string Destination(int row) const;
    void SetDestination(int row, const std::string& name);
    // The readers' warnings after an import, in one message box over parent
    // (nothing when there are none): the first few, and all behind Details.
    static void ShowWarnings(QWidget* parent, const std::vector<std::string>& warnings);

    // Called after OK added the files, for the undo step and the redraw.
    std::function<void(const TFabImportResult&)> imported;
    // Shows a failure; a message box unless replaced.
    std::function<void(const std::string&)> tell;

private:
    std::vector<TFabFile> files_;
    TVemoDocument* document_ = nullptr;
    QTableWidget* table_;
};

}  // namespace app
