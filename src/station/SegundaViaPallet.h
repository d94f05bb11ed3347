#pragma once

// Registers the pallet screen's "2ª Via" (F8): the second copy of a box label through the
// station's label-number dialog and label job. Called once when the library loads.

#include "labels/TEtiqueta.h"

#include <functional>

void registerSegundaViaPallet();

// What starts the copy's label job: TGeraEtiquetaTesteira::CriarEtq unless set (tests record
// the records instead); an empty function restores it.
void setSegundaViaPalletJobStarter(std::function<void(const TEtiqueta &)> starter);
