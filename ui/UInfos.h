#pragma once
// The Info window: shows infos.txt from the executable's folder, read afresh
// at every showing, or one line of error text when the file cannot be shown.
// Created once, hidden, when the main window's menu first asks for it (after
// the About window), and shown modally from there.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TFrmHelp : public QDialog {
    Q_OBJECT
public:
    // Looks for infos.txt in the executable's folder.
    explicit TFrmHelp(QWidget *parent = nullptr);
    // Looks in folder instead, which ends with its separator.
    explicit TFrmHelp(const QString &folder, QWidget *parent = nullptr);

    // The folder that holds infos.txt.
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }

    QPlainTextEdit *MeInfos;
    QPushButton *BtnOk;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    QString m_folder;
    bool m_placed = false;
};
