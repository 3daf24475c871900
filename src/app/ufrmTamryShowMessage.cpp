/*
 * Shows a fixed-size modal prompt in one of four text layouts, with OK, Cancel and close buttons,
 * and provides the functions TamryMsgBox and TamryMsgBox2 that run it. Each call goes through
 * RunPrompt, which makes the process-wide instance on first use, calls Prepare and then ShowModal.
 * Prepare must come first, since it picks which of the overlapping text widgets is visible and
 * where OK sits. ShowModal sets the in-modal flag that RunPrompt reads, so a prompt asked for
 * during another prompt's loop gets a temporary window. TfrmTamryShowMessage2 only relabels the
 * two buttons, and TamryMsgBox2 turns its OK into opening the download page.
 */
#include "app/ufrmTamryShowMessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>

#include <exception>
#include <memory>

#include "app/WindowDrag.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"

// Process-wide prompt windows, made on first use by RunPrompt; a QPointer turns null when its
// window is deleted, so the next call makes a new one.
QPointer<TfrmTamryShowMessage> frmTamryShowMessage;
QPointer<TfrmTamryShowMessage2> frmTamryShowMessage2;

namespace {
const QColor kTealText(0, 128, 128); // the form designer's clTeal

// Makes one of the three hidden text labels; they share edtInfo's rectangle, so Prepare shows
// exactly one of these four widgets at a time.
QLabel* infoLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(25, 56, 457, 161);
    l->setWordWrap(true);
    l->hide();
    return l;
}
} // namespace

TfrmTamryShowMessage::TfrmTamryShowMessage(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmTamryShowMessage"));
    setWindowTitle(QStringLiteral("Pravik提示信息"));
    setFixedSize(506, 298);
    setModal(true);

    // Full-window background picture, created first so that the later sibling widgets are drawn
    // above it.
    TntImage1 = new QLabel(this);
    TntImage1->setObjectName(QStringLiteral("TntImage1"));
    TntImage1->setGeometry(0, 0, 506, 298);
    TntImage1->setScaledContents(true);
    TntImage1->setPixmap(appart::PromptBackground(QSize(506, 298)));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(20, 8, 413, 25);
    lblTitle->setFont(appart::Font(QStringLiteral("宋体"), 21, true));
    lblTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblTitle->setWordWrap(true);

    lblInfo1 = infoLabel(this, "lblInfo1");
    lblInfo1->setAlignment(Qt::AlignCenter);
    lblInfo1->setFont(appart::Font(QStringLiteral("宋体"), 21));
    lblInfo1->setStyleSheet(QStringLiteral("color: rgb(0,128,128); background: transparent;"));

    lblInfo2 = infoLabel(this, "lblInfo2");
    lblInfo2->setAlignment(Qt::AlignCenter);
    lblInfo2->setStyleSheet(QStringLiteral("color: black; background: white; padding: 4px;"));

    lblInfo3 = infoLabel(this, "lblInfo3");
    lblInfo3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblInfo3->setStyleSheet(QStringLiteral("color: black; background: white; padding: 4px;"));

    edtInfo = new QTextEdit(this);
    edtInfo->setObjectName(QStringLiteral("edtInfo"));
    edtInfo->setGeometry(25, 56, 457, 161);
    edtInfo->setFrameShape(QFrame::NoFrame);
    edtInfo->setReadOnly(true);
    edtInfo->setAcceptRichText(false);
    edtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtInfo->setFont(appart::Font(QStringLiteral("宋体"), 21));
    {
        QPalette pal = edtInfo->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, kTealText);
        edtInfo->setPalette(pal);
    }
    edtInfo->hide();

    btnOK = new appart::TBitBtn(appart::Face::Primary, this, QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(107, 225, 140, 35);
    btnOK->setCursor(Qt::PointingHandCursor);

    btnCancel = new appart::TBitBtn(appart::Face::Secondary, this, QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(259, 225, 140, 35);
    btnCancel->setCursor(Qt::PointingHandCursor);

    btnExit = new appart::TBitBtn(appart::Face::Close, this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setGeometry(478, 8, 24, 21);
    btnExit->setCursor(Qt::PointingHandCursor);

    connect(btnOK, &QAbstractButton::clicked, this, &TfrmTamryShowMessage::btnOKClick);
    connect(btnCancel, &QAbstractButton::clicked, this, &TfrmTamryShowMessage::btnCancelClick);
    connect(btnExit, &QAbstractButton::clicked, this, &TfrmTamryShowMessage::btnExitClick);

    // Pressing on the background picture or on the title moves the window.
    TWindowDrag::Attach(TntImage1, this, TWindowDrag::OnPress);
    TWindowDrag::Attach(lblTitle, this, TWindowDrag::OnPress);
}

// The text goes into the widget chosen by style: 1 is the centred teal label, 2 the centred
// black-on-white label, 3 the left-aligned black-on-white label, and any other value the scrolling
// read-only text box.
void TfrmTamryShowMessage::Prepare(const QString& text, int style, const QString& title, bool withCancel)
{
    // A window still showing from an earlier use is hidden first, so it is set up from scratch.
    if (isVisible())
        hide();
    btnCancel->setVisible(withCancel);
    // With Cancel, OK mirrors Cancel about the centre: 506 - 259 - 140 = 107; alone, OK is
    // centred: (506 - 140) / 2 = 183.
    if (withCancel)
        btnOK->move(width() - btnCancel->x() - btnCancel->width(), btnOK->y());
    else
        btnOK->move((width() - btnOK->width()) / 2, btnOK->y());
    // Every text widget is hidden and the box emptied, so nothing from the previous prompt
    // remains.
    edtInfo->clear();
    lblTitle->setText(title);
    lblInfo1->hide();
    lblInfo2->hide();
    lblInfo3->hide();
    edtInfo->hide();
    switch (style) {
    case 1:
        lblInfo1->setText(text);
        lblInfo1->show();
        break;
    case 2:
        lblInfo2->setText(text);
        lblInfo2->show();
        break;
    case 3:
        lblInfo3->setText(text);
        lblInfo3->show();
        break;
    default:
        edtInfo->setPlainText(text);
        edtInfo->show();
        break;
    }
    // Focus on OK makes Enter confirm by default (see keyPressEvent).
    btnOK->setFocus();
}

// m_inModal is true only while exec() runs; RunPrompt reads it through InModal() so it never
// enters this loop twice. If the application began quitting during the loop, the window is hidden
// before the result is returned.
int TfrmTamryShowMessage::ShowModal()
{
    m_inModal = true;
    const int r = exec();
    m_inModal = false;
    if (ApplicationQuitting() && isVisible())
        hide();
    return r;
}

void TfrmTamryShowMessage::btnOKClick() { done(mrOk); }

// The result code comes from CancelResult(), not the fixed mrCancel that the corner button uses.
void TfrmTamryShowMessage::btnCancelClick() { done(CancelResult()); }

// The corner button ends the dialog with mrCancel and then calls TDM::ReportAndExit, so it does
// more than Cancel.
void TfrmTamryShowMessage::btnExitClick()
{
    done(mrCancel);
    const QString line = QStringLiteral("TfrmTamryExamHandPaperConfirm.btnExitClick");
    TDM::ReportAndExit(line, false, true, false);
}

void TfrmTamryShowMessage::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button (OK unless the student moved the focus);
    // Escape does nothing: the window ends only through its buttons.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Cancel is considered only while it is shown, since Prepare hides it for one-button
        // prompts.
        if (btnCancel->isVisible() && btnCancel->hasFocus())
            btnCancelClick();
        else if (btnExit->hasFocus())
            btnExitClick();
        else
            btnOKClick();
        return;
    }
    if (e->key() == Qt::Key_Escape)
        return;
    TfrmBase::keyPressEvent(e);
}

// Same layout and behaviour as the base prompt, with the OK and Cancel buttons relabelled.
TfrmTamryShowMessage2::TfrmTamryShowMessage2(QWidget* parent) : TfrmTamryShowMessage(parent)
{
    setObjectName(QStringLiteral("frmTamryShowMessage2"));
    btnOK->setFace(appart::Face::Primary, QStringLiteral("安装帮助"));
    btnCancel->setFace(appart::Face::Secondary, QStringLiteral("继续练习"));
}

namespace {

// Runs one prompt on the process-wide instance. A prompt asked for while that
// instance is itself waiting in its modal loop (a timer or a window message inside a
// prompt) is shown in a second, temporary window, since a modal loop cannot be
// entered twice on one window.
template <class T>
int RunPrompt(QPointer<T>& instance, const QString& text, int style, const QString& title, bool withCancel)
{
    // There is one counter per instantiated T. While the first failure's report is running, a
    // further failure, such as one from a prompt that the report itself shows, is only logged, so
    // reporting cannot recurse.
    static int failureDepth = 0;
    try {
        if (!instance)
            instance = new T();
        // frm is the shared instance unless that instance is inside its own modal loop; in that
        // case a temporary window is used, and unique_ptr deletes it when this call returns.
        T* frm = instance;
        std::unique_ptr<T> temporary;
        if (frm->InModal()) {
            temporary = std::make_unique<T>();
            frm = temporary.get();
        }
        frm->Prepare(text, style, title, withCancel);
        // A quit that starts after Prepare skips the loop and returns mrNone.
        if (ApplicationQuitting())
            return mrNone;
        return frm->ShowModal();
    } catch (const std::exception& e) {
        const QString msg = QStringLiteral("TfrmTamryShowMessage MsgBox ERROR: ")
            + QString::fromLocal8Bit(e.what());
        if (failureDepth == 0) {
            ++failureDepth;
            TDM::ReportAndExit(msg, true, true, false);
            --failureDepth;
        } else {
            TDM::WriteLog(msg);
        }
        return mrNone;
    }
}

} // namespace

// True only when the dialog ended with mrOk; any other result, including mrNone from a quit or a
// failure, gives false.
bool TamryMsgBox(const QString& text, int style, const QString& title, bool withCancel)
{
    return RunPrompt(frmTamryShowMessage, text, style, title, withCancel) == mrOk;
}

// OK opens the download page and returns false; the result is true only when the dialog ended with
// mrIgnore.
bool TamryMsgBox2(const QString& text, int style, const QString& title, bool withCancel)
{
    const int r = RunPrompt(frmTamryShowMessage2, text, style, title, withCancel);
    if (r == mrOk) {
        OpenDownloadPage();
        return false;
    }
    return r == mrIgnore;
}
