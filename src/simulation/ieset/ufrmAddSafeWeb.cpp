/*
 * Trusted-sites dialog: the shared body for setting 4, registered as the current instance.
 */
#include "simulation/ieset/ufrmAddSafeWeb.h"

#include "simulation/desktop/SimWindows.h"

TfrmAddSafeWeb::TfrmAddSafeWeb(QWidget* parent) : TWebZoneSites(4, parent)
{
    sim::Ref<TfrmAddSafeWeb>() = this;
}
