#pragma once
// "应用程序配置": session state, buffering and parent paths (settings 12 to 14).
#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmIISAppConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIISAppConfig(QWidget* parent = nullptr);

    QCheckBox* ckSession = nullptr;
    QCheckBox* ckBuffer = nullptr;
    QCheckBox* ckParent = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    void btOKClick();
};
