/*
 * An integer spinner built from two arrow buttons that step FPosition by FIncrement within
 * FMin..FMax. It can mirror the value in a line edit, whose text wins whenever it holds a number
 * not below FMin.
 */
#include "platform/UpDown.h"

#include "platform/GuardedConnect.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TUpDown::TUpDown(QLineEdit *associate, int min, int max, QWidget *parent)
    : QWidget(parent), FAssociate(associate), FMin(min), FMax(max), FPosition(min)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton;
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton;
    DownButton->setArrowType(Qt::DownArrow);
    // Auto-repeat keeps stepping while the button is held down; NoFocus leaves the keyboard focus
    // in the edit.
    for (QToolButton *b : {UpButton, DownButton}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    GuardedConnect(UpButton, &QToolButton::clicked, this, [this] { Click(true); });
    GuardedConnect(DownButton, &QToolButton::clicked, this, [this] { Click(false); });
}

int TUpDown::Position() const
{
    if (FAssociate) {
        bool ok = false;
        const long long n = FAssociate->text().toLongLong(&ok);
        // Text that is not a number, or lies below FMin, keeps the last position; a larger one is
        // cut down: with FMax 10, "25" gives 10.
        if (ok && n >= FMin) FPosition = int(std::min<long long>(n, FMax));
    }
    return FPosition;
}

void TUpDown::SetPosition(int position)
{
    FPosition = std::clamp(position, FMin, FMax);
    if (FAssociate && FAssociate->text() != QString::number(FPosition)) FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Click(bool up)
{
    // Summed in long long, so a step near INT_MAX cannot overflow int.
    const long long next = (long long)Position() + (up ? FIncrement : -FIncrement);
    SetPosition(int(std::clamp<long long>(next, FMin, FMax)));
}
