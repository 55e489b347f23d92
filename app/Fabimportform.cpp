/*
 * Turns a set of Gerber and drill files into rows of a table and, on OK, into objects in the
 * document. Load parses each file, keeps its bytes in files_ and builds the row at the same index;
 * Import walks the rows again and hands the bytes with the chosen layer names to ImportFab. Load
 * has to succeed before Import can do anything. The layer choices live in the table's combo boxes,
 * which Destination and SetDestination read and write.
 */
#include "app/Fabimportform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "archive/Cp932.h"
#include "archive/Safefile.h"
#include "model/Vemodocument.h"
#include "model/Vemolayer.h"
#include "model/Vemolayerlist.h"

namespace app {

namespace {

// Warnings listed in the message itself; the rest are behind Details.
constexpr int kWarningsShown = 8;
// Rows the dialog opens tall enough to show.
constexpr int kRowsAtLeast = 4, kRowsAtMost = 12;

}  // namespace

TFabImportForm::TFabImportForm(QWidget* parent) : QDialog(parent) {
    setObjectName("FabImportForm");
    setWindowTitle(tr("ガーバ / ドリルファイルのインポート"));
    setAccessibleName(windowTitle());

    auto* hint =
        new QLabel(tr("ファイルごとに、受け取るレイヤーを選んでください。"
                      "新しい名前を入力するとレイヤーを作ります。空欄のファイルは読み込みません。"));
    hint->setWordWrap(true);
    table_ = new QTableWidget(0, 4);
    table_->setHorizontalHeaderLabels({tr("ファイル"), tr("内容"), tr("図形数"), tr("レイヤー")});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(kFileColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kReadAsColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kObjectsColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kLayerColumn, QHeaderView::Stretch);
    table_->setAccessibleName(tr("ファイルとレイヤーの対応"));
    // Tab goes from one layer field to the next and on to the buttons; the
    // table's own cells hold nothing to act on.
    table_->setFocusPolicy(Qt::NoFocus);
    hint->setBuddy(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setAccessibleName("OK");
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
    // A failed import leaves the dialog open with the layer fields as they were, so the user can
    // correct them and press OK again. The local result can be dropped because Import has already
    // passed it to the imported callback.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        TFabImportResult result;
        std::string error;
        if (!Import(result, error)) {
            tell(error);
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(560, 200);
    // The OK handler looks tell up when it runs, so a replacement set after construction takes
    // effect.
    tell = [this](const std::string& text) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
    };
}

// Works in two stages: the files are read and parsed into locals, and members and table change
// once all of them succeeded. A failure therefore leaves an earlier Load's rows usable. The
// document must not be null; the dialog keeps the bare pointer, so the document has to stay alive
// until Import is done.
bool TFabImportForm::Load(const std::vector<std::string>& paths, TVemoDocument* document,
                          std::string& error) {
    // Messages name a file without its folder, unless two chosen files share a name.
    std::map<std::string, int> seen;
    for (const std::string& path : paths) ++seen[std::filesystem::path(path).filename().string()];
    std::vector<TFabFile> files;
    std::vector<TFabPicture> pictures;
    for (const std::string& path : paths) {
        const std::string base = std::filesystem::path(path).filename().string();
        // The name is also the key under which Import stores the destination, so it has to tell
        // the files apart. With a/top.gbr and b/top.gbr the count for top.gbr is 2 and both keep
        // their paths; a lone top.gbr goes by its base name.
        TFabFile file{seen[base] > 1 ? path : base, {}};
        std::string why;
        if (!ReadWholeFile(path, file.bytes, why, kMaxFabBytes)) {
            error = tr("\"%1\" を開けませんでした。\n%2")
                        .arg(QString::fromStdString(path), QString::fromStdString(why))
                        .toStdString();
            return false;
        }
        TFabPicture picture;
        // The parsed picture serves the table's texts and the suggested layer, and is dropped when
        // Load returns; Import works from the bytes kept in the file entry.
        if (!ReadFab(file, picture, why)) {
            error = tr("ファイルを読み込めませんでした。何も追加していません。\n\n%1")
                        .arg(QString::fromStdString(why))
                        .toStdString();
            return false;
        }
        files.push_back(std::move(file));
        pictures.push_back(std::move(picture));
    }
    files_ = std::move(files);
    document_ = document;

    QStringList layers;
    const TVemoLayerList& list = document->GetLayerList();
    for (int i = 0; i < list.Count(); ++i) layers << QString::fromStdString(list.At(i)->GetName());
    // Going through zero rows discards the items and combo boxes of an earlier Load.
    table_->setRowCount(0);
    table_->setRowCount(int(files_.size()));
    for (int r = 0; r < int(files_.size()); ++r) {
        const TFabFile& file = files_[std::size_t(r)];
        const TFabPicture& picture = pictures[std::size_t(r)];
        // Strips the folder even where file.name is a whole path, so two files of the same name
        // look alike here; the tooltip with the path tells them apart.
        const QString name = QString::fromStdString(std::filesystem::path(file.name).filename().string());
        auto* fileItem = new QTableWidgetItem(name);
        fileItem->setToolTip(QString::fromStdString(paths[std::size_t(r)]));
        table_->setItem(r, kFileColumn, fileItem);

        QString readAs = picture.drill ? tr("ドリル (Excellon)") : QStringLiteral("Gerber");
        if (!picture.drill && !picture.fileFunction.empty())
            readAs += QStringLiteral(": ") + QString::fromStdString(picture.fileFunction);
        auto* readAsItem = new QTableWidgetItem(readAs);
        readAsItem->setToolTip(
            picture.drill ? tr("Excellon ドリルファイルとして読みました")
            : picture.fileFunction.empty()
                ? tr("ガーバファイルとして読みました (ファイル機能の指定なし)")
                : tr("ガーバ X2 ファイル機能: %1").arg(QString::fromStdString(picture.fileFunction)));
        table_->setItem(r, kReadAsColumn, readAsItem);

        auto* count = new QTableWidgetItem(QString::number(picture.items.size()));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(r, kObjectsColumn, count);

        auto* pick = new QComboBox;
        pick->setEditable(true);
        // A typed name stays typed; it is not added to the other rows' lists.
        pick->setInsertPolicy(QComboBox::NoInsert);
        pick->addItems(layers);
        // The box is editable, so a suggested name that is not among the document's layers still
        // appears, as the name of a new layer.
        pick->setCurrentText(QString::fromStdString(DefaultFabDestination(file.name, picture)));
        pick->setAccessibleName(tr("%1 のレイヤー").arg(name));
        pick->setToolTip(
            tr("%1 を受け取るレイヤー。新しい名前でレイヤーを作り、空欄で読み込みません。").arg(name));
        table_->setCellWidget(r, kLayerColumn, pick);
    }
    table_->resizeRowsToContents();
    // Tall enough for every row up to a dozen, no taller: the table scrolls beyond.
    const int shown = std::clamp(table_->rowCount(), kRowsAtLeast, kRowsAtMost);
    const int rowHeight = table_->rowCount() > 0 ? table_->rowHeight(0) : 0;
    const int height =
        table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth() + shown * rowHeight + 2;
    table_->setMinimumHeight(height);
    // The wrapped hint's height depends on the width the dialog has.
    resize(width(), std::max(minimumSizeHint().height(), layout()->totalHeightForWidth(width())));
    if (table_->rowCount() > 0) table_->cellWidget(0, kLayerColumn)->setFocus();
    return true;
}

// Surrounding blanks are cut, so a field holding just spaces counts as empty and its file is left
// out. A row without a combo box gives an empty name too.
std::string TFabImportForm::Destination(int row) const {
    const auto* pick = qobject_cast<QComboBox*>(table_->cellWidget(row, kLayerColumn));
    return pick ? pick->currentText().trimmed().toStdString() : std::string();
}

void TFabImportForm::SetDestination(int row, const std::string& name) {
    if (auto* pick = qobject_cast<QComboBox*>(table_->cellWidget(row, kLayerColumn)))
        pick->setCurrentText(QString::fromStdString(name));
}

bool TFabImportForm::Import(TFabImportResult& result, std::string& error) {
    if (!document_) return false;
    std::vector<TFabFile> chosen;
    std::map<std::string, std::string> destinations;
    // Row r belongs to files_[r], so rows must not be sorted or removed on their own.
    for (int r = 0; r < table_->rowCount() && std::size_t(r) < files_.size(); ++r) {
        const std::string name = Destination(r);
        if (name.empty()) continue;
        // A new layer's name must survive the file's 8-bit encoding, or the
        // saved document could not find its layer again.
        if (!document_->GetLayerList().Find(name) && !CanEncodeCp932(name)) {
            error = tr("レイヤー名 \"%1\" には保存できない文字が含まれています。")
                        .arg(QString::fromStdString(name))
                        .toStdString();
            return false;
        }
        // Copies the entry rather than moving it, so files_ is still complete if the import fails
        // and OK is pressed again.
        chosen.push_back(files_[std::size_t(r)]);
        destinations[chosen.back().name] = name;
    }
    if (chosen.empty()) {
        error = tr("レイヤーが選ばれたファイルがありません。").toStdString();
        return false;
    }
    // The result is overwritten on failure as well, so callers have to go by the return value.
    result = ImportFab(chosen, destinations, *document_);
    if (!result.ok) {
        error = tr("ファイルを読み込めませんでした。何も追加していません。\n\n%1")
                    .arg(QString::fromStdString(result.error))
                    .toStdString();
        return false;
    }
    // Optional, and called while the dialog is still open: the OK handler accepts it after Import
    // returns.
    if (imported) imported(result);
    return true;
}

void TFabImportForm::ShowWarnings(QWidget* parent, const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    QStringList shown;
    for (std::size_t k = 0; k < warnings.size() && k < std::size_t(kWarningsShown); ++k)
        shown << QString::fromStdString(warnings[k]);
    // With 11 warnings, eight are listed and this line counts the other 3; with exactly eight it
    // is absent.
    if (warnings.size() > std::size_t(kWarningsShown))
        shown << tr("ほか %1 件").arg(warnings.size() - std::size_t(kWarningsShown));
    QMessageBox box(QMessageBox::Information, tr("ガーバ / ドリルファイルのインポート"),
                    tr("インポートしました。読み込み時の警告が %1 件あります:").arg(warnings.size()),
                    QMessageBox::Ok, parent);
    box.setObjectName("FabImportWarnings");
    box.setInformativeText(shown.join('\n'));
    QStringList all;
    // The details repeat the first eight, so the full list can be read or copied in one place.
    for (const std::string& w : warnings) all << QString::fromStdString(w);
    box.setDetailedText(all.join('\n'));
    box.exec();
}

}  // namespace app
