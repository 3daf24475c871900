#pragma once
// The common body of the two site dialogs of the Internet options ("可信站点" and
// "受限站点"): an address edit, "添加", the list lbWebList, "删除", "确定" (records
// the list joined by "#" into its setting) and "取消".
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class TWebZoneSites : public QDialog {
    Q_OBJECT
public:
    // setting: 4 (the trusted sites, frmAddSafeWeb "可信站点") or 5 (the restricted
    // sites, frmAddUnSafeWeb "受限站点"); the setting names the window and its title.
    TWebZoneSites(int setting, QWidget* parent);

    QLineEdit* txtWeb = nullptr;
    QPushButton* btAdd = nullptr;
    QListWidget* lbWebList = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    void btAddClick();
    void btDelClick();
    void btOKClick();

protected:
    int m_setting;
};
