#include "simulation/ieset/ufrmAddUnSafeWeb.h"

#include "simulation/desktop/SimWindows.h"

TfrmAddUnSafeWeb::TfrmAddUnSafeWeb(QWidget* parent) : TWebZoneSites(5, parent)
{
    setObjectName(QStringLiteral("frmAddUnSafeWeb"));
    setWindowTitle(QStringLiteral("受限站点"));
    sim::Ref<TfrmAddUnSafeWeb>() = this;
}
