#pragma once
// The About window: product name, version, author and two links, the maker's
// e-mail address and web site. Created once, hidden, when the main window's
// menu first asks for it, and shown modally from there as often as the user asks.

#include "ui/LinkOpener.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    // Links are handed to opener; the program passes the desktop's.
    explicit TFrmAbout(QWidget *parent = nullptr, LinkOpener &opener = desktopLinkOpener());

    QGroupBox *GroupBox1;
    QPushButton *Button1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *LaVersion;
    QLabel *Label8;
    QLabel *LaMail;
    QLabel *LaInternet;

    // The handlers of the two links; any other sender is left alone.
    void LaEmailClick(QObject *Sender);
    void LaEmailMouseEnter(QObject *Sender);
    void LaEmailMouseLeave(QObject *Sender);

    // The name of the property in which a link keeps the target it opens.
    static const char *const HintProperty;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    LinkOpener &m_opener;
    bool m_placed = false;
};
