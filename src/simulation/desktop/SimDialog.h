#pragma once
// The frame that every simulated property sheet and dialog takes: the window's name,
// title, flags, font and size; the tab widget; the named push buttons and the
// right-aligned row they sit in (确定, 取消, [应用(&A) | 帮助]); and the key rule.
//
// The key rule of every simulated dialog: Escape closes nothing, and Return and Enter
// press the button the window names for them (a dialog's 确定, the trusted sites'
// 添加) or do nothing. No button becomes Qt's default or auto-default button on its
// own, so the focused button is never pressed by Return.
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;

namespace sim {

// The flags of a simulated dialog: a dialog window with a system menu and a close
// button.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// How a property sheet's or dialog's window looks: `kDialogFlags` (and the "?" button
// where `helpButton`) unless `flags` names others, deleted when closed unless
// `keepWhenClosed`, in 宋体 of `fontPixels`, of `size` - a fixed size unless
// `resizable` - or of the size its layout gives when `size` is empty.
struct SheetFrame {
    const char* objectName;
    QString title;
    QSize size;
    bool helpButton = false;
    Qt::WindowFlags flags = {};
    int fontPixels = 12;
    bool resizable = false;
    bool keepWhenClosed = false;
};
// The frame of the Explorer's property sheets: a plain window with a title, a system
// menu and a close button only.
constexpr Qt::WindowFlags kExplorerSheetFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
void FrameSheet(QWidget* window, const SheetFrame& frame);

// A tab widget with its component name (none for nullptr).
QTabWidget* SheetTabs(const char* name = nullptr);

// A push button with its component name (none for nullptr), neither default nor
// auto-default, disabled unless `enabled`.
QPushButton* Button(const QString& caption, const char* name = nullptr, bool enabled = true);

// The 确定 and 取消 buttons of a dialog (as Button), with their component names:
//     std::tie(btOK, btCancel) = sim::OkCancel("btOK", "btCancel");
std::pair<QPushButton*, QPushButton*> OkCancel(const char* okName, const char* cancelName);
// The 确定, 取消 and 应用(&A) buttons of a property sheet (as Button), with their
// component names; 应用(&A) disabled unless `applyEnabled`.
std::tuple<QPushButton*, QPushButton*, QPushButton*> OkCancelApply(const char* okName, const char* cancelName,
                                                                   const char* applyName,
                                                                   bool applyEnabled = true);

// A flat push button (as Button) in the display properties' theme: a dark blue
// rounded border on a pale face.
QPushButton* ThemedButton(const QString& caption, const char* name = nullptr);

// The buttons right-aligned in a row, in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// Places the buttons as children of `parent` in a row of 75 x 23 buttons from `topLeft`,
// `pitch` pixels apart (the property sheets laid out by position).
void PlaceButtons(QWidget* parent, QPoint topLeft, int pitch, std::initializer_list<QPushButton*> buttons);

// The window's layout: `body` (the tab widget) taking the height, the button row
// under it, within `margins` (std::nullopt: the style's margins of a window).
QBoxLayout* SheetLayout(QWidget* window, QWidget* body, QHBoxLayout* buttons,
                        const std::optional<QMargins>& margins = QMargins(6, 6, 6, 6));

// Applies the key rule to `window` and every push button under it:
// Escape is swallowed; Return and Enter click `returnButton` when it is
// enabled and are swallowed otherwise. In a QDialog `returnButton` is also drawn as
// the default button.
void UseDialogKeys(QWidget* window, QPushButton* returnButton = nullptr);

} // namespace sim
