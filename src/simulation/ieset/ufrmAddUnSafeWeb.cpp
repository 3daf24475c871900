/*
 * Restricted-sites dialog: the shared body for setting 5, registered as the current instance.
 */
#include "simulation/ieset/ufrmAddUnSafeWeb.h"

#include "simulation/desktop/SimWindows.h"

TfrmAddUnSafeWeb::TfrmAddUnSafeWeb(QWidget* parent) : TWebZoneSites(5, parent)
{
    sim::Ref<TfrmAddUnSafeWeb>() = this;
}
