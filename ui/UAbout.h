#pragma once
// The About window: product name, version, author and two links, the maker's
// e-mail address and web site. Its controls come from UAbout.ui. Created
// once, hidden, when the main window's menu first asks for it, and shown
// modally from there as often as the user asks.

#include "ui/InfoDialog.h"
#include "ui/LinkOpener.h"
#include "ui_UAbout.h"

class TFrmAbout : public InfoDialog, public Ui::TFrmAbout {
    Q_OBJECT
public:
    // Links are handed to opener; the program passes the desktop's.
    explicit TFrmAbout(QWidget *parent = nullptr, LinkOpener &opener = desktopLinkOpener());

    // The handlers of the two links; any other sender is left alone.
    void LaEmailClick(QObject *Sender);
    void LaEmailMouseEnter(QObject *Sender);
    void LaEmailMouseLeave(QObject *Sender);

    // The name of the property in which a link keeps the target it opens.
    static const char *const HintProperty;

protected:
    QWidget *prepareShowing() override { return Button1; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    LinkOpener &m_opener;
};
