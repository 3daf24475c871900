#pragma once
// The Explorer chrome of the simulated folder and console windows (network
// connections, FTP, the IIS manager): the menu bar with its six menus and the flat
// tool bar ("后退" and "前进" with drop-down arrows, "搜索", "文件夹").
class QWidget;

namespace sim {

QWidget* ExplorerMenuBar(QWidget* parent);
// The back button is named btBack and enabled when `backEnabled`; `upButton` adds the
// caption-less up button after "前进" and the caption-less views button at the end
// (the FTP window's bar).
QWidget* ExplorerToolBar(QWidget* parent, bool backEnabled, QWidget** backButton = nullptr,
                         QWidget** upButton = nullptr);

} // namespace sim
