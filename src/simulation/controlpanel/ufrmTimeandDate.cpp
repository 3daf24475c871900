/*
 * Runs the simulated date and time property sheet, where only the first tab can be edited. Two
 * strings shared by the whole process hold the date and the time. The constructor fills them from
 * slot 1, or from the clock when slot 1 is empty. FormShow loads them into the month, year,
 * calendar and time editors on each programmatic show. Month and year changes move the calendar
 * selection and keep its day valid. Apply and every close write the strings back to slot 1 and
 * update the desktop clock.
 */
#include "simulation/controlpanel/ufrmTimeandDate.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "simulation/controlpanel/CpArt.h"
#include "simulation/desktop/SimDialog.h"
#include "simulation/desktop/SimWindows.h"
#include "simulation/desktop/ufrmOperationMain.h"

namespace timedate {

// Function-local static, so every dialog instance shares one text; it is empty until the
// constructor runs.
QString& DateText()
{
    static QString text;
    return text;
}

QString& TimeText()
{
    static QString text;
    return text;
}

// Replaces the year and month and clamps the day to the target month's length, e.g. 2024-01-31
// moved to month 2 gives 2024-02-29. An impossible year or month returns the date unchanged.
QDate MoveToMonth(const QDate& date, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return date;
    return QDate(year, month, qMin(date.day(), first.daysInMonth()));
}

} // namespace timedate

namespace {

// The picture row takes all spare height, and the word-wrapped caption sits below it.
QWidget* picturePage(const QPixmap& picture, const QString& text)
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* img = new QLabel;
    img->setPixmap(picture);
    img->setAlignment(Qt::AlignCenter);
    v->addWidget(img, 1);
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    v->addWidget(l);
    return page;
}

} // namespace

TfrmTimeandDate::TfrmTimeandDate(QWidget* parent) : QWidget(parent)
{
    sim::FrameSheet(this, {"frmTimeandDate", QStringLiteral("日期和时间 属性"), QSize(400, 300)});

    // Creation: the strings come from slot 1, else from the clock.
    const QString stored = sim::Slot(1);
    // Slot 1 holds "date time" split at one space. If there is no space, the time text stays
    // empty, and FormShow later leaves the time editor unchanged.
    if (!stored.isEmpty()) {
        timedate::DateText() = stored.section(QLatin1Char(' '), 0, 0);
        timedate::TimeText() = stored.section(QLatin1Char(' '), 1, 1);
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        timedate::DateText() = now.date().toString(QLatin1String(timedate::kDateForm));
        timedate::TimeText() = now.time().toString(QLatin1String(timedate::kTimeForm));
    }

    // buildDatePage creates cbxMonth, seYear, calDate and dtpTime here, so the connects below must
    // come after this call or they would get null pointers.
    pgTime = sim::SheetTabs("pgTime");
    pgTime->addTab(buildDatePage(), QStringLiteral("时间和日期"));
    pgTime->addTab(
        picturePage(cpart::TimeZoneMap(), QStringLiteral("(GMT+08:00) 北京，重庆，香港特别行政区，乌鲁木齐")),
        QStringLiteral("时区"));
    pgTime->addTab(
        picturePage(cpart::ClockFace(),
                    QStringLiteral("自动与 Internet 时间服务器同步(&S)\n服务器(&E): time.windows.com")),
        QStringLiteral("Internet 时间"));

    std::tie(btOK, btCancel, btApply) = sim::OkCancelApply("btOK", "btCancel", "btApply");
    sim::SheetLayout(this, pgTime, sim::ButtonRow({btOK, btCancel, btApply}));

    connect(btOK, &QPushButton::clicked, this, &TfrmTimeandDate::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btApply, &QPushButton::clicked, this, &TfrmTimeandDate::btApplyClick);
    connect(cbxMonth, &QComboBox::currentIndexChanged, this, &TfrmTimeandDate::cbxMonthChange);
    connect(seYear, &QSpinBox::valueChanged, this, &TfrmTimeandDate::seYearChange);
    // Calendar and time edits only enable Apply. Nothing is written until Apply or close.
    connect(calDate, &QCalendarWidget::selectionChanged, this, [this] { btApply->setEnabled(true); });
    connect(dtpTime, &QTimeEdit::timeChanged, this, [this] { btApply->setEnabled(true); });
}

QWidget* TfrmTimeandDate::buildDatePage()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* dateGroup = new QGroupBox(QStringLiteral("日期(&D)"));
    auto* dg = new QGridLayout(dateGroup);
    cbxMonth = new QComboBox;
    cbxMonth->setObjectName(QStringLiteral("cbxMonth"));
    cbxMonth->addItems({QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),
                        QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
                        QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"),
                        QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")});
    seYear = new QSpinBox;
    seYear->setObjectName(QStringLiteral("seYear"));
    // This matches the calendar's date range below, so a year picked here stays inside the
    // calendar.
    seYear->setRange(1900, 2999);
    calDate = new QCalendarWidget;
    calDate->setObjectName(QStringLiteral("calDate"));
    // The calendar's own navigation bar is hidden because the month box and year spinner do that
    // job.
    calDate->setNavigationBarVisible(false);
    calDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calDate->setFirstDayOfWeek(Qt::Sunday);
    calDate->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    calDate->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calDate->setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));
    dg->addWidget(cbxMonth, 0, 0);
    dg->addWidget(seYear, 0, 1);
    dg->addWidget(calDate, 1, 0, 1, 2);
    h->addWidget(dateGroup, 3);

    auto* timeGroup = new QGroupBox(QStringLiteral("时间(&T)"));
    auto* tv = new QVBoxLayout(timeGroup);
    auto* clock = new QLabel;
    clock->setPixmap(cpart::ClockFace().scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    clock->setAlignment(Qt::AlignCenter);
    tv->addWidget(clock, 1);
    dtpTime = new QTimeEdit;
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tv->addWidget(dtpTime);
    h->addWidget(timeGroup, 2);

    auto* outer = new QWidget;
    auto* ov = new QVBoxLayout(outer);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->addWidget(page, 1);
    ov->addWidget(new QLabel(QStringLiteral("当前时区: 中国标准时间")));
    return outer;
}

void TfrmTimeandDate::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous shows come from the window system, for example restoring a minimized window.
    // Skipping them keeps unapplied edits in place.
    if (!e->spontaneous())
        FormShow();
}

void TfrmTimeandDate::setCalendar(const QDate& date)
{
    if (date.isValid())
        calDate->setSelectedDate(date);
}

void TfrmTimeandDate::FormShow()
{
    // While m_showing is set, the month and year handlers return early, so loading does not move
    // the calendar again.
    m_showing = true;
    const QDate date = QDate::fromString(timedate::DateText(), QLatin1String(timedate::kDateForm));
    setCalendar(date);
    // The date text is split at '-' into year and month. A missing part reads as 0, and the
    // spinner clamps that to 1900.
    const QStringList parts = timedate::DateText().split(QLatin1Char('-'));
    seYear->setValue(parts.value(0).toInt());
    const int month = parts.value(1).toInt();
    // A month outside 1..12 leaves the box on its previous entry.
    if (month >= 1 && month <= 12)
        cbxMonth->setCurrentIndex(month - 1);
    const QTime time = QTime::fromString(timedate::TimeText(), QLatin1String(timedate::kTimeForm));
    if (time.isValid())
        dtpTime->setTime(time);
    m_showing = false;
    // The calendar and time signals fired during loading enable Apply, so it is turned off again
    // last.
    btApply->setEnabled(false);
}

void TfrmTimeandDate::cbxMonthChange(int index)
{
    // An index of -1 means the box has no current item and is ignored. Index 1 is February:
    // 2023-03-31 becomes 2023-02-28.
    if (m_showing || index < 0)
        return;
    const QDate d = calDate->selectedDate();
    setCalendar(timedate::MoveToMonth(d, d.year(), index + 1));
    btApply->setEnabled(true);
}

void TfrmTimeandDate::seYearChange(int year)
{
    if (m_showing)
        return;
    // Year changes keep the month, e.g. 2024-02-29 moved to 2023 becomes 2023-02-28.
    const QDate d = calDate->selectedDate();
    setCalendar(timedate::MoveToMonth(d, year, d.month()));
    btApply->setEnabled(true);
}

void TfrmTimeandDate::RecordDateTime()
{
    // The editors, not the shared strings, are the source, so the strings follow what the user
    // picked.
    timedate::DateText() = calDate->selectedDate().toString(QLatin1String(timedate::kDateForm));
    timedate::TimeText() = dtpTime->time().toString(QLatin1String(timedate::kTimeForm));
    sim::SetSlot(1, timedate::DateText() + QLatin1Char(' ') + timedate::TimeText());
    // The desktop clock gets hours and minutes only. When no desktop window exists, only the slot
    // is written.
    if (TfrmOperationMain* desk = sim::Ref<TfrmOperationMain>().data()) {
        desk->SetClockText(dtpTime->time().toString(QStringLiteral("HH:mm")));
        // repaint rather than update, so the new clock text is drawn at once.
        desk->lbTime->repaint();
    }
}

void TfrmTimeandDate::btOKClick() { close(); } // the close records

void TfrmTimeandDate::btApplyClick()
{
    RecordDateTime();
    // Apply stays disabled until the next edit.
    btApply->setEnabled(false);
}

void TfrmTimeandDate::closeEvent(QCloseEvent* e)
{
    // Every close path passes through here, so OK needs no recording of its own.
    RecordDateTime();
    QWidget::closeEvent(e);
}
