#pragma once

#include "EditorPage.h"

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
    void OnAddressPageShow();
    void OnEditLocationExit();
    void OnEditIpAddressExit(EntryEdit *edit);

private:
    EntryEdit *AddEdit(const char *name, int x, int y, int width, int maxLength);

    EntryEdit *EditLocation;
    QLineEdit *EditVersion;
    EntryEdit *EditAddress;
    EntryEdit *EditMask;
    EntryEdit *EditGateway;
    EntryEdit *EditDNS;
    EntryEdit *EditDNS2;
};
