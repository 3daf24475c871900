/*
 * Builds the Explorer-style chrome of the simulated windows: a menu bar of six empty top menus,
 * and a fixed tool bar whose back and forward buttons carry drop-down arrows. The caller gets
 * pointers to the back button and, when it asks for one, the up button. Asking for the up button
 * also adds the views button at the end of the bar.
 */
#include "simulation/desktop/ExplorerChrome.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace sim {

QWidget* ExplorerMenuBar(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    // Each caption is a UTF-8 literal with an "&" mnemonic; the menus get no entries, so opening
    // one shows nothing.
    for (const char* c : {"文件(&F)", "编辑(&E)", "查看(&V)", "收藏(&A)", "工具(&T)", "帮助(&H)"})
        bar->addMenu(QString::fromUtf8(c));
    return bar;
}

QWidget* ExplorerToolBar(QWidget* parent, bool backEnabled, QWidget** backButton, QWidget** upButton)
{
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    auto arrowButton = [bar](const QString& caption, bool enabled) {
        auto* b = new QToolButton;
        b->setText(caption);
        // MenuButtonPopup with an empty menu draws the split arrow beside the caption; the menu is
        // parented to the button and goes with it.
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(new QMenu(b));
        b->setAutoRaise(true);
        b->setEnabled(enabled);
        bar->addWidget(b);
        return b;
    };
    QToolButton* back = arrowButton(QStringLiteral("后退"), backEnabled);
    back->setObjectName(QStringLiteral("btBack"));
    if (backButton)
        *backButton = back;
    // The forward button is always disabled and its pointer is not handed out.
    arrowButton(QStringLiteral("前进"), false);
    // A non-null upButton both asks for the FTP window's layout and receives the up button.
    if (upButton) {
        bar->addSeparator();
        auto* up = new QToolButton;
        up->setObjectName(QStringLiteral("btUp"));
        up->setArrowType(Qt::UpArrow);
        up->setAutoRaise(true);
        bar->addWidget(up);
        *upButton = up;
    }
    bar->addSeparator();
    bar->addAction(QStringLiteral("搜索"));
    bar->addAction(QStringLiteral("文件夹"));
    if (upButton) {
        auto* views = new QToolButton; // the caption-less views button of the FTP window
        views->setObjectName(QStringLiteral("btViews"));
        views->setIcon(bar->style()->standardIcon(QStyle::SP_FileDialogListView));
        views->setAutoRaise(true);
        bar->addWidget(views);
    }
    return bar;
}

} // namespace sim
