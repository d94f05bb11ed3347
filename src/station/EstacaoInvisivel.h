#pragma once

// The station's login and screen created without being shown, for a screen that borrows their
// datasets, fields and routines (the pallet screen's label second copies). Only their creation
// runs: no show handler, no OK; the borrower fills the login's line dataset itself. Neither
// window ever becomes visible.

#include <QPointer>

class QWidget;
class TF_ImpressaoEtiquetas;
class TF_ImpressaoEtiquetasLogin;

namespace fl::station {

class EstacaoInvisivel {
public:
    // Creates the login, then the station, both owned by `dono` (may be null) and hidden.
    explicit EstacaoInvisivel(QWidget *dono);
    // Releases the station, then the login (whatever of them still exists).
    ~EstacaoInvisivel();
    EstacaoInvisivel(const EstacaoInvisivel &) = delete;
    EstacaoInvisivel &operator=(const EstacaoInvisivel &) = delete;

    TF_ImpressaoEtiquetasLogin *login() const { return m_login; }
    TF_ImpressaoEtiquetas *estacao() const { return m_estacao; }

private:
    QPointer<TF_ImpressaoEtiquetasLogin> m_login;
    QPointer<TF_ImpressaoEtiquetas> m_estacao;
};

} // namespace fl::station
