#pragma once

#include <QDialog>

class QLabel;
class TVersionInfo;

// "O programe": the product name, file version and maker from the program's version
// information, and two logos that open the maker's pages in the browser.
class TAboutBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)

public:
    explicit TAboutBox(QWidget *owner);
    // With the version information given instead of the program's own.
    TAboutBox(QWidget *owner, const TVersionInfo &version);

    void OnMakerLogoClick();
    void OnLumivarLogoClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *MakerLogo;
    QLabel *LumivarLogo;
};
