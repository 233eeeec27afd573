// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogueeditor.h"

#include "editor/descriptionparser.h"
#include "editor/magnethash.h"
#include "editor/savequestion.h"
#include "mainwindow/filmboxes.h"
#include "mainwindow/form1.h"
#include "mainwindow/windowlock.h"
#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/filmremoval.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "store/records.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/controls/windowkeys.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The editor's boxes as a film; the cast as the box shows it, where a long
// text wraps over several lines.
TFilmFields FilmFromBoxes(const TForm1& form) {
    TFilmFields film;
    for (const TFilmTextBox& box : FilmTextBoxes)
        film.*box.Field = (form.*box.Box)->Text();
    for (const TFilmFlagBox& box : FilmFlagBoxes)
        film.*box.Field = (form.*box.Box)->Checked();
    const QStringList cast = (form.*CastBox)->Lines();
    for (std::size_t k = 0; k < film.Cast.size(); ++k)
        film.Cast[k] = cast.value(qsizetype(k));
    film.Description = (form.*DescriptionBox)->Lines();
    return film;
}

// The parser's value of a film's text field; none for the fields it does not read.
const std::optional<QByteArray>* ParsedText(const TParsedDescription& parsed,
                                            QString TFilmFields::*field) {
    const std::pair<QString TFilmFields::*, const std::optional<QByteArray>*> texts[] = {
        {&TFilmFields::Title, &parsed.Title},       {&TFilmFields::Category, &parsed.Category},
        {&TFilmFields::Year, &parsed.Year},         {&TFilmFields::Duration, &parsed.Duration},
        {&TFilmFields::Premiere, &parsed.Premiere}, {&TFilmFields::Director, &parsed.Director}};
    for (const auto& [textField, value] : texts) {
        if (textField == field)
            return value;
    }
    return nullptr;
}

// A catalogue loaded for viewing only gets no poster file that no save of it
// could ever name.
void RefuseIfReadOnly(const QString& reason) {
    if (!reason.isEmpty())
        throw Exception(reason + QStringLiteral(". Постер не добавлен"));
}

// The path of the one local file a drag carries; none for several files, a
// remote address or anything that is not a file.
std::optional<QString> OneLocalFile(const QList<QUrl>& files) {
    if (files.size() != 1 || !files.first().isLocalFile())
        return std::nullopt;
    const QString path = files.first().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString LinkOutQuestion(const QString& link, const QString& target) {
    if (QFileInfo(target).isDir())
        return QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки каталога. "
                              "Записать каталог в папку %2 по этой ссылке?")
            .arg(QDir::toNativeSeparators(QFileInfo(link).absoluteFilePath()),
                 QDir::toNativeSeparators(target));
    return QStringLiteral("Файл %1 — символическая ссылка на файл %2 вне папки каталога. "
                          "Записать каталог в файл %2 по этой ссылке?")
        .arg(QDir::toNativeSeparators(QFileInfo(link).absoluteFilePath()),
             QDir::toNativeSeparators(target));
}

} // namespace

TCatalogueEditor::TCatalogueEditor(TForm1* form) : QObject(form), Form(*form) {
    WireEditing();
}

void TCatalogueEditor::WireEditing() {
    Form.Button1->OnClick = Guarded(this, &TCatalogueEditor::Button1Click);
    Form.Button2->OnClick = Guarded(this, &TCatalogueEditor::Button2Click);
    Form.CheckBox1->OnClick = Guarded(this, &TCatalogueEditor::CheckBox1Click);
    Form.CheckBox2->OnClick = Guarded(this, &TCatalogueEditor::CheckBox2Click);
    Form.CheckBox3->OnClick = Guarded(this, &TCatalogueEditor::CheckBox3Click);
    Form.CheckBox4->OnClick = Guarded(this, &TCatalogueEditor::CheckBox4Click);
    Form.Memo3->OnChange = Guarded(this, &TCatalogueEditor::Memo3Change);
    Form.Button4->OnClick = Guarded(this, &TCatalogueEditor::Button4Click);
    Form.BitBtn1->OnClick = Guarded(this, &TCatalogueEditor::BitBtn1Click);
    Form.OpenPictureDialog1->OnCanClose =
        Guarded(this, &TCatalogueEditor::OpenPictureDialog1CanClose);
    Form.Button3->OnClick = Guarded(this, &TCatalogueEditor::Button3Click);
    Form.Image2->OnDragOver = Guarded(this, &TCatalogueEditor::Image2DragOver);
    Form.Image2->OnDragDrop = Guarded(this, &TCatalogueEditor::Image2DragDrop);
    Form.OnCloseQuery = Guarded(this, &TCatalogueEditor::FormCloseQuery);
    Form.OnCatalogueOpened = Guarded(this, &TCatalogueEditor::FormCatalogueOpened);

    AddWindowKey(&Form, QKeySequence(Qt::CTRL | Qt::Key_E),
                 [this] { RunHandler([this] { ToggleEditor(); }); });
}

void TCatalogueEditor::ToggleEditor() {
    // The column restacks: the panel below the magnet bar, the box at the
    // bottom of the description.
    const bool shown = Form.Panel8->isHidden();
    SetControlVisible(Form.Panel8, shown);
    SetControlVisible(Form.Memo3, shown);
}

void TCatalogueEditor::FormCatalogueOpened(QObject*) {
    StoredSinceSave = false;
    PostersSinceSave.clear();
}

void TCatalogueEditor::Button1Click(QObject*) {
    StoreFilm();
}

void TCatalogueEditor::StoreFilm() {
    const TFilmFields film = FilmFromBoxes(Form);
    const int selectedRow = Form.StringGrid1->Selection().Top;
    const uint16_t slot = FilmSlotFor(Form.Catalogue, selectedRow);
    // A refused store changes nothing, not even the link box or the selection.
    CheckFilmRoom(Form.Catalogue, slot, film);
    if (slot != selectedRow)
        Form.StringGrid1->SetSelection(TGridRect{1, slot, 2, slot});

    Form.Memo3->Clear();
    const bool newFilm = slot == Form.Catalogue.NextFilm;
    PutFilm(Form.Catalogue, slot, film);
    StoredSinceSave = true;
    if (newFilm)
        Form.ClearFilmDetails();
    Form.FillFilmList();
}

// Each pair keeps at most one box ticked; unticking a ticked partner runs the
// partner's own rule in turn.
void TCatalogueEditor::CheckBox1Click(QObject*) {
    Form.CheckBox2->SetChecked(false);
}
void TCatalogueEditor::CheckBox2Click(QObject*) {
    Form.CheckBox1->SetChecked(false);
}
void TCatalogueEditor::CheckBox3Click(QObject*) {
    Form.CheckBox4->SetChecked(false);
}
void TCatalogueEditor::CheckBox4Click(QObject*) {
    Form.CheckBox3->SetChecked(false);
}

void TCatalogueEditor::Memo3Change(QObject*) {
    // The link as pasted, up to its first line break: the box wraps, and a
    // wrap inside the hash would cut it.
    const QString link = Form.Memo3->Text().section(QLatin1Char('\n'), 0, 0);
    Form.Edit7->SetText(AnsiToString(HashFromMagnetLine(StringToAnsi(link))));
}

void TCatalogueEditor::Button2Click(QObject*) {
    DeleteShownFilm();
}

void TCatalogueEditor::DeleteShownFilm() {
    const uint16_t n = Form.ShownFilm;
    if (n == 0 || n >= Form.Catalogue.NextFilm)
        return;
    const QString question =
        QStringLiteral("Удалить фильм «%1»?").arg(StringOf(Form.Catalogue.Films[n].Title));
    if (!AskYesNo(ApplicationTitle(), question))
        return;
    const uint16_t lastRow = Form.Catalogue.NextFilm - 1;
    DeleteFilm(Form.Catalogue, n);
    StoredSinceSave = true;
    // The rows from the deleted film on are written again; the last one, whose
    // film moved up, is left empty.
    for (int row = n; row <= lastRow; ++row) {
        for (int col = 0; col < 3; ++col)
            Form.StringGrid1->SetCell(col, row, QString());
    }
    Form.FillFilmList();
    Form.DrawPosterWall(Form.WallRows);
    if (n < Form.Catalogue.NextFilm) {
        Form.ShowFilm(n);
        return;
    }
    Form.ClearFilmDetails();
    Form.Panel1->SetCaption(QString());
}

void TCatalogueEditor::Button4Click(QObject*) {
    ParseDescriptionText();
}

void TCatalogueEditor::ParseDescriptionText() {
    // The description box does not wrap, so its lines are the lines as typed.
    QList<QByteArray> lines;
    for (const QString& line : Form.Memo1->Lines())
        lines.append(StringToAnsi(line));
    const TParsedDescription parsed = ParseLabelledDescription(lines);

    for (const TFilmTextBox& box : FilmTextBoxes) {
        const std::optional<QByteArray>* value = ParsedText(parsed, box.Field);
        if (value && *value)
            (Form.*box.Box)->SetText(AnsiToString(**value));
    }
    if (parsed.Cast) {
        TMemo* cast = Form.*CastBox;
        cast->Clear();
        for (const QByteArray& line : *parsed.Cast)
            cast->LinesAdd(AnsiToString(line));
    }
}

void TCatalogueEditor::BitBtn1Click(QObject*) {
    RefuseIfReadOnly(Form.ReadOnlyReason);
    Form.OpenPictureDialog1->Execute();
}

void TCatalogueEditor::OpenPictureDialog1CanClose(QObject*, bool& CanClose) {
    ImportPoster();
    CanClose = true;
}

void TCatalogueEditor::ImportPoster() {
    RefuseIfReadOnly(Form.ReadOnlyReason);
    const QString& folder = Form.CatalogueFolder;
    // A "base" or a poster folder that links out of the catalogue folder gets a
    // poster file only where the author says so, asked naming the folder, as a
    // save asks.
    const auto writeThroughLink = [](const QString& link, const QString& target) {
        return target.isEmpty() ||
               AskReplaceQuestion(
                   ApplicationTitle(),
                   QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки каталога. "
                                  "Записать постер в папку %2 по этой ссылке?")
                       .arg(QDir::toNativeSeparators(QFileInfo(link).absoluteFilePath()),
                            QDir::toNativeSeparators(target)));
    };
    if (!writeThroughLink(TCatalogueFolder(folder).Base(), BaseLinkOutOfCatalogue(folder)) ||
        !writeThroughLink(PosterFolder(folder), PosterFolderLinkOutOfCatalogue(folder)))
        return;
    const QString name =
        ImportPosterPicture(Form.Catalogue, Form.OpenPictureDialog1->FileName(), folder);
    PostersSinceSave.append(name);
    Form.Edit8->SetText(name);
}

// Only the author imports posters, so the preview takes a file only while the
// editing panel is shown.
void TCatalogueEditor::Image2DragOver(QObject*, const QList<QUrl>& Files, bool& Accept) {
    Accept = !Form.Panel8->isHidden() && OneLocalFile(Files).has_value();
}

// The dropped file goes the way of a file confirmed in the picture dialog: the
// same import, its checks, its messages and its poster name in Edit8.
void TCatalogueEditor::Image2DragDrop(QObject*, const QList<QUrl>& Files) {
    const std::optional<QString> file = OneLocalFile(Files);
    if (Form.Panel8->isHidden() || !file)
        return;
    Form.OpenPictureDialog1->SetFileName(*file);
    ImportPoster();
}

void TCatalogueEditor::Button3Click(QObject*) {
    // A catalogue loaded for viewing only is never written.
    if (!Form.ReadOnlyReason.isEmpty())
        throw Exception(Form.ReadOnlyReason +
                        QStringLiteral(". Сохранение отменено, ничего не записано"));
    const QString& folder = Form.CatalogueFolder;
    // A catalogue file that links out of the catalogue folder is written
    // through only where the author says so, asked before the lock, naming
    // the file it leads to; Нет writes nothing.
    QStringList followedTargets;
    bool refused = false;
    try {
        RequireLinksInCatalogue(folder, [&](const QString& link, const QString& target) {
            if (!AskReplaceQuestion(ApplicationTitle(), LinkOutQuestion(link, target))) {
                refused = true;
                return false;
            }
            followedTargets << target;
            return true;
        });
    } catch (const ELinkOutOfCatalogue&) {
        if (refused)
            return;
        throw;
    }
    // A link that leads elsewhere by the time of the save is refused by it.
    const auto followLinkOut = [&followedTargets](const QString&, const QString& target) {
        return followedTargets.contains(target);
    };
    // The question about files another program changed is asked without the
    // writer's lock, so that no writer waits on a person. Once the author says
    // Да, the save goes on only over the very files they were asked about: if
    // another save came in between, they are asked again.
    std::optional<TCatalogueFingerprint> agreed;
    QString question = QStringLiteral("Каталог изменён другой программой после загрузки. "
                                      "Заменить его?");
    for (;;) {
        std::optional<TCatalogueFingerprint> changed;
        {
            const std::unique_ptr<TCatalogueLock> lock = TakeWindowLock(folder);
            // Asked by the save under the lock, after its recovery: the files
            // are compared, nobody is asked.
            const auto replace = [&] {
                TCatalogueFingerprint now = CatalogueFingerprint(folder);
                if (agreed && now == *agreed)
                    return true;
                changed = now;
                return false;
            };
            bool saved = false;
            try {
                saved = SaveCatalogue(Form.Catalogue, folder, replace,
                                      PostersToNote(PostersSinceSave, folder), followLinkOut);
            } catch (...) {
                // The edits that name the posters stay in the window: the next
                // save notes them again, and no other writer may take them
                // away meanwhile.
                ForgetPendingPosters(Form.Catalogue, folder);
                throw;
            }
            if (saved) {
                StoredSinceSave = false;
                PostersSinceSave.clear();
                return;
            }
        }
        if (!changed || !AskReplaceQuestion(ApplicationTitle(), question))
            return;
        agreed = changed;
        question = QStringLiteral("Каталог снова изменён другой программой, пока был открыт "
                                  "вопрос. Заменить его?");
    }
}

void TCatalogueEditor::FormCloseQuery(QObject*, bool& CanClose) {
    // Decided before the question, so that nothing unsaved is dropped unasked.
    CanClose = !StoredSinceSave;
    if (CanClose)
        return;
    switch (
        AskSaveQuestion(ApplicationTitle(), QStringLiteral("Сохранить изменения в каталоге?"))) {
    case TSaveAnswer::Yes:
        // A failed save shows its message and keeps the catalogue, stores and all.
        try {
            Button3Click(Form.Button3);
        } catch (const std::exception& error) {
            HandleException(error);
        }
        CanClose = !StoredSinceSave;
        return;
    case TSaveAnswer::No:
        CanClose = true;
        return;
    case TSaveAnswer::Cancel:
        break;
    }
}
