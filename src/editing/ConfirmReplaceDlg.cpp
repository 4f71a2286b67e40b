/*
 * Builds the dialog that asks whether to replace one match. It shows a question icon and the
 * message on a fixed-height panel, above four buttons. Each button closes the dialog with its own
 * result code through done. PlaceNearText puts the found text into the message and moves the
 * dialog next to it.
 */
#include "editing/ConfirmReplaceDlg.h"

#include "editing/TextSearch.h"
#include "platform/GuardedConnect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int DialogWidth = 350;
constexpr int PanelHeight = 70;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;

} // namespace

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(metaObject()->className());
    setWindowTitle("Confirm replace");
    // The size hint and the missing min/max buttons keep the dialog at a fixed size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FormCreate();
}

void TConfirmReplaceDialog::FormCreate()
{
    Image1 = new QLabel;
    Image1->setObjectName("Image1");
    // The icon takes the style's own message-box icon size, so it matches the platform's message
    // boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lblConfirmation = new QLabel;
    lblConfirmation->setObjectName("lblConfirmation");
    lblConfirmation->setAlignment(Qt::AlignCenter);
    lblConfirmation->setWordWrap(true);
    auto *panel = new QWidget;
    panel->setObjectName("Panel1");
    panel->setFixedHeight(PanelHeight);
    auto *top = new QHBoxLayout(panel);
    top->addWidget(Image1);
    top->addWidget(lblConfirmation, 1);

    const auto button = [this](const char *name, const char *caption, int result) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        b->setFixedSize(ButtonWidth, ButtonHeight);
        // With auto-default off, only Yes, made default below, answers Enter, whichever button has
        // focus.
        b->setAutoDefault(false);
        GuardedConnect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btnReplace = button("btnReplace", "&Yes", ResultReplace);
    btnReplace->setDefault(true);
    btnSkip = button("btnSkip", "&No", ResultSkip);
    btnCancel = button("btnCancel", "&Cancel", 2);
    btnReplaceAll = button("btnReplaceAll", "Yes to &all", ResultReplaceAll);
    // Left to right: Yes, No, Cancel, Yes to all, with equal gaps between them.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(btnReplace);
    for (QPushButton *b : {btnSkip, btnCancel, btnReplaceAll}) {
        buttons->addStretch(1);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setFixedWidth(DialogWidth);
    // The height comes from the layout's size hint taken after the width is fixed, so the wrapped
    // message fits.
    setFixedHeight(sizeHint().height());
}

void TConfirmReplaceDialog::PlaceNearText(const QRect &area, int x, int lineTop, int lineBottom,
                                          const AnsiString &foundText)
{
    lblConfirmation->setText(ToQ("Replace this occurence of \"" + foundText + "\"?"));
    // The larger of the frame and client sizes is used, so the title bar is counted once the frame
    // is known.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    move(ConfirmDialogPosition(area, x, lineTop, lineBottom, size));
}
