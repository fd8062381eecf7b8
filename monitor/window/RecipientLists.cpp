/*
 * Makes the add and remove pictures with their captions, and joins each recipient list to its box
 * and its two pictures through a RecipientListEditor. An editor's clicked signal is turned into an
 * Image2 index and handed to Image2_Click, which picks the list again from that index, changes it
 * and has the settings rebuild their list texts. The text boxes and the lists must already be in
 * `ui`, since only the pictures, captions and editors are made here.
 */
#include "monitor/window/RecipientLists.h"

#include "monitor/pictures/StoredPictures.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/window/FormControls.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/RecipientListEditor.h"
#include "monitor/window/WindowControls.h"
#include "platform/ui/MsgBox.h"

#include <QLabel>
#include <QPixmap>

using namespace FormIndex;

namespace
{

void Image2_Click(const WindowControls& ui, MonitorSettings& settings, int16_t Index)
{
    // Relies on the order of the indexes: both computer pictures come below AddAddress, both
    // address pictures at or above it.
    RecipientListEditor* list = ui.recipients.at(Index < AddAddress ? Computers : Addresses);
    if (Index == AddComputer || Index == AddAddress) {
        // Only a duplicate gets a message; an empty box is passed over in silence.
        if (list->Add() == RecipientListEditor::Added::Duplicate)
            MsgBox(QStringLiteral("Duplicated record"), Vb::vbCritical, QStringLiteral("Tavisent"));
    } else if (Index == RemoveComputer || Index == RemoveAddress) {
        list->Remove();
    }
    // Whatever the click did, the next alert reads the lists as they are now.
    settings.RebuildListTexts();
}

} // namespace

// `ui` and `settings` are kept by reference in the click handlers, so both must live as long as
// the window can send clicks.
void BuildRecipientLists(WindowControls& ui, QWidget* window, MonitorSettings& settings)
{
    const struct {
        bool add;
        const char* tip;
        int top;
        const char* caption;
        int captionTop;
    } images[] = {
        {true, "Add computer name to the list", 3090, "Add to List", 3225},
        {false, "Remove computer name from the list", 3480, "Remove", 3600},
        {true, "Add e-mail to the list", 4875, "Add to List", 4995},
        {false, "Remove e-mail from the list", 5280, "Remove", 5385},
    };
    // Row i describes Image2[i], so the rows must stand in the order of Image2Index, with at least
    // as many rows as there are pictures.
    for (size_t i = 0; i < ui.Image2.size(); ++i) {
        ui.Image2[i] = new QLabel(window);
        ui.Image2[i]->setObjectName(QStringLiteral("Image2_%1").arg(i));
        // Drawn at the same 480 twips, turned into pixels, that the label's geometry uses, so the
        // picture fits the label.
        ui.Image2[i]->setPixmap(QPixmap::fromImage(ListImage(images[i].add, Px(480))));
        ui.Image2[i]->setToolTip(QString::fromLatin1(images[i].tip));
        ui.Image2[i]->setGeometry(TwipRect(1800, images[i].top, 480, 480));
        ui.Image2[i]->setCursor(Qt::PointingHandCursor);
        ui.Image2Captions[i] =
            MakeCaption(window, QString::fromLatin1(images[i].caption), 960, images[i].captionTop);
    }

    // Each list with its box and its two pictures; a picture worked is a click on Image2 by its index.
    const struct {
        Text1Index box;
        Image2Index add, remove;
    } lists[] = {{ComputerName, AddComputer, RemoveComputer}, {EmailAddress, AddAddress, RemoveAddress}};
    // The row number is also the index into `recipients` and List1, so the computers' row and the
    // addresses' row must stand where Computers and Addresses point.
    for (size_t i = 0; i < ui.recipients.size(); ++i) {
        const auto& l = lists[i];
        auto* editor = new RecipientListEditor(ui.Text1[l.box], ui.Image2[l.add], ui.Image2[l.remove],
                                               ui.List1[i], window);
        ui.recipients[i] = editor;
        QObject::connect(editor, &RecipientListEditor::clicked, window,
                         [&ui, &settings, l](RecipientListEditor::Picture picture) {
                             Image2_Click(
                                 ui, settings,
                                 int16_t(picture == RecipientListEditor::Picture::Add ? l.add : l.remove));
                         });
    }
}
