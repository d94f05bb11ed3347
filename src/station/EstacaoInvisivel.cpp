/*
 * Creates the hidden login and station as a pair, the login first because the station's
 * constructor takes it, and releases them in reverse order.
 */
#include "station/EstacaoInvisivel.h"

#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"

namespace fl::station {

EstacaoInvisivel::EstacaoInvisivel(QWidget *dono)
{
    m_login = new TF_ImpressaoEtiquetasLogin(dono);
    m_login->hide();
    try {
        m_estacao = new TF_ImpressaoEtiquetas(dono, m_login);
        m_estacao->hide();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the login has to be released
        // here.
        delete m_login.data();
        throw;
    }
}

EstacaoInvisivel::~EstacaoInvisivel()
{
    // If the owner has already destroyed a window, its QPointer is null and the delete does
    // nothing.
    delete m_estacao.data();
    delete m_login.data();
}

} // namespace fl::station
