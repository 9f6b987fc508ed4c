#pragma once

#include "EditorPage.h"

#include <QList>

class EntryEdit;
class QLineEdit;

// "Adresy a verzia": the unit's name, firmware version and its own network settings.
class AddressPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressPage)

public:
    explicit AddressPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnAddressPageShow(); }
    QWidget *FieldControl(const UnitField &field) override;
    void OnAddressPageShow();
    void OnEditLocationExit();
    // Stores edit `index` of FieldEdits into its field, or refuses a value the field cannot hold.
    void OnEditFieldExit(int index);

private:
    EntryEdit *AddEdit(const char *name, int x, int y, int width, int maxLength);

    EntryEdit *EditLocation;
    QLineEdit *EditVersion;
    // The edits of the unit's network settings (EditAddress, EditMask, …), in the order of the
    // page's table of them.
    QList<EntryEdit *> FieldEdits;
};
