// The replace dialog: the search dialog's controls for the replace state, and the replacement
// with its own history.
#pragma once

#include "editing/FindDlg.h"

class TTextReplaceDialog : public TTextSearchDialog
{
    Q_OBJECT
public:
    // Shows the replace half of the state (FormCreate).
    TTextReplaceDialog(TMainForm *owner, TSearchState &state);

    QLabel *Label2 = nullptr;
    QComboBox *cbReplaceText = nullptr;

    void btnOKClick() override;

private:
    void FormCreate();
};
