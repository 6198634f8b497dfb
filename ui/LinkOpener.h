#pragma once
// Hands a link (a "mailto:" target or a web address) to the desktop, which
// opens it in the user's mail program or web browser.

#include <QString>

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens the target; whether the desktop manages it is not reported.
    virtual void openLink(const QString &target) = 0;
};

// The desktop's default handlers (Qt's desktop services).
class DesktopLinkOpener : public LinkOpener {
public:
    void openLink(const QString &target) override;
};

// The one instance the program uses.
LinkOpener &desktopLinkOpener();
