#pragma once
// The panel's controls that only set one option and then re-run something: one row each.
#include <variant>
#include <vector>

#include "doc2d/PolygonRegionDlg.h"

struct PanelOption {
    int id;  // an edit (the typed number) or a check box (its state)
    std::variant<float*, double*, int*, bool*> variable;
    CDLG_2DSpline_Setting::Rerun rerun;
};

const std::vector<PanelOption>& panelOptions();
