/*
 * Asks the user for file names through Qt's file dialogs, with filters and a default suffix picked
 * by the kind of file. Each question builds a new dialog, runs it modally and hands back the
 * chosen paths as UTF-8 strings. Opening and saving each remember their own folder, which moves
 * only when a choice is confirmed and sets where the next dialog of that sort starts.
 */
#include "app/Vemodialogs.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace app {

TVemoDialogs::TVemoDialogs(QWidget* parent) : parent_(parent) {}

TVemoDialogs::~TVemoDialogs() {
    delete open_;
    delete save_;
}

// The kind's own filter comes first and the catch-all last. Both dialog builders preselect the
// front entry, so the list must never be empty; a kind without a case still gets the catch-all.
QStringList TVemoDialogs::Filters(TFileKind kind) {
    const QString all = QStringLiteral("All files (*)");
    switch (kind) {
        case TFileKind::Document:
            return {QStringLiteral("zelko files (*.vbf)"), all};
        case TFileKind::Legacy:
            return {QStringLiteral("VEMO files (*.vem)"), all};
        case TFileKind::Image:
            return {QStringLiteral("Image files (*.bmp *.png *.jpg *.jpeg)"), all};
        case TFileKind::Bitmap:
            return {QStringLiteral("bitmap files (*.bmp)"), all};
        case TFileKind::Emf:
            return {QStringLiteral("emf files (*.emf)"), all};
        case TFileKind::Table:
            return {QStringLiteral("Tab files (*.tab)"), QStringLiteral("CSV files (*.csv)"), all};
        case TFileKind::Fab:
            // The names board houses and CAD programs give fab files; drill
            // files often end in .txt. Matching ignores case.
            return {QStringLiteral("Gerber and drill files (*.gbr *.ger *.gtl *.gbl *.gto *.gbo *.gts *.gbs "
                                   "*.gtp *.gbp *.gko *.gm1 *.gml *.drl *.xln *.exc *.txt)"),
                    all};
    }
    return {all};
}

// With "vbf", a typed name "board" comes back as "board.vbf", while a name that already has a
// suffix keeps it. An empty result makes Qt add nothing.
QString TVemoDialogs::DefaultSuffix(TFileKind kind) {
    switch (kind) {
        case TFileKind::Document:
            return QStringLiteral("vbf");
        case TFileKind::Bitmap:
            return QStringLiteral("bmp");
        case TFileKind::Emf:
            return QStringLiteral("emf");
        default:
            return {};
    }
}

QFileDialog& TVemoDialogs::OpenDialog(TFileKind kind) {
    // A fresh dialog each time, in the folder last used: a reused one keeps
    // the previous choice selected in its list.
    delete open_;
    open_ = new QFileDialog(parent_, QCoreApplication::translate("TVemoDialogs", "開く"), openFolder_);
    open_->setObjectName("openDialog");
    open_->setAcceptMode(QFileDialog::AcceptOpen);
    open_->setFileMode(QFileDialog::ExistingFile);
    open_->setNameFilters(Filters(kind));
    open_->selectNameFilter(Filters(kind).front());
    return *open_;
}

// The returned reference is good only until the next call, which deletes this dialog.
QFileDialog& TVemoDialogs::SaveDialog(TFileKind kind) {
    delete save_;
    save_ = new QFileDialog(parent_, QCoreApplication::translate("TVemoDialogs", "名前を付けて保存"),
                            saveFolder_);
    save_->setObjectName("saveDialog");
    save_->setAcceptMode(QFileDialog::AcceptSave);
    save_->setFileMode(QFileDialog::AnyFile);
    save_->setNameFilters(Filters(kind));
    save_->selectNameFilter(Filters(kind).front());
    save_->setDefaultSuffix(DefaultSuffix(kind));
    // Asks before replacing a file.
    save_->setOption(QFileDialog::DontConfirmOverwrite, false);
    return *save_;
}

std::vector<std::string> TVemoDialogs::AskOpenMany(TFileKind kind) {
    QFileDialog& dialog = OpenDialog(kind);
    // OpenDialog allows a single file, so the mode is widened here, before the dialog runs.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& file : dialog.selectedFiles())
        if (!file.isEmpty()) files.push_back(file.toStdString());
    // Cancelling returns earlier with an empty list, so the remembered folder stays as it was.
    if (!files.empty()) openFolder_ = dialog.directory().absolutePath();
    return files;
}

namespace {
// Takes the folder by reference, so one routine serves both opening and saving. It is written only
// once a non-empty name is certain; every other way out returns nullopt and leaves it alone.
std::optional<std::string> Run(QFileDialog& dialog, QString& folder) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString file = dialog.selectedFiles().front();
    if (file.isEmpty()) return std::nullopt;
    folder = dialog.directory().absolutePath();
    return file.toStdString();
}
}  // namespace

std::optional<std::string> TVemoDialogs::AskOpen(TFileKind kind) {
    return Run(OpenDialog(kind), openFolder_);
}
std::optional<std::string> TVemoDialogs::AskSave(TFileKind kind) {
    return Run(SaveDialog(kind), saveFolder_);
}

}  // namespace app
