#pragma once

class DadosPallet;

namespace fl::pallet {

// Lists under IN-clause key 99 every layout the pallet screen may print, for the graphics
// upload: the company's mixed, homogeneous and weight pallet layouts (Q_Layout, reopened for
// `empresa`), then for every item of the production orders of the boxes on the session's
// pallets (key 0) its box, secondary, reprocess and pallet layouts and the order company's
// homogeneous pallet layout, in that order. Nulls are listed as 0; repeated values are listed
// again.
void listaLayoutsGrf(DadosPallet &dados, int empresa);

namespace pallet_sql {
extern const char *const Q_EtiquetasPallet;
}

} // namespace fl::pallet
