#pragma once
// The Info window: shows infos.txt from the executable's folder, read afresh
// at every showing, or one line of error text when the file cannot be shown.
// Its controls come from UInfos.ui. Created once, hidden, when the main
// window's menu first asks for it (after the About window), and shown modally
// from there.

#include "ui/InfoDialog.h"
#include "ui_UInfos.h"

#include <QString>

class TFrmHelp : public InfoDialog, public Ui::TFrmHelp {
    Q_OBJECT
public:
    // Looks for infos.txt in the executable's folder.
    explicit TFrmHelp(QWidget *parent = nullptr);
    // Looks in folder instead, which ends with its separator.
    explicit TFrmHelp(const QString &folder, QWidget *parent = nullptr);

    // The folder that holds infos.txt.
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }

protected:
    QWidget *prepareShowing() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    QString m_folder;
};
