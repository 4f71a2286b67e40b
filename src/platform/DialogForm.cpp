/*
 * Gives every TDialogForm the same Esc and F1 handling before Qt sees the key.
 */
#include "platform/DialogForm.h"

#include <QKeyEvent>

bool TDialogForm::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_F1) {
        HelpClick();
        return true;
    }
    return false;
}

void TDialogForm::keyPressEvent(QKeyEvent *event)
{
    // A key FormKeyDown does not use, or any key pressed with a modifier, goes on to QDialog.
    if (event->modifiers() == Qt::NoModifier && FormKeyDown(event->key())) return;
    QDialog::keyPressEvent(event);
}
