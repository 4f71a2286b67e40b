// A dialog whose Esc closes it and whose F1 opens its help, wherever the focus is.
#pragma once

#include <QDialog>

class QKeyEvent;

class TDialogForm : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Esc closes, F1 shows the help; true when the key was used.
    bool FormKeyDown(int key);

protected:
    // The dialog's help button.
    virtual void HelpClick() = 0;
    // Only plain keys: Esc or F1 with a modifier goes on to Qt.
    void keyPressEvent(QKeyEvent *event) override;
};
