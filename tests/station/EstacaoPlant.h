#pragma once

#include "support/PlantDb.h"

#include "platform/ui/testing/ModalScript.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class TF_ImpressaoEtiquetas;
class TF_ImpressaoEtiquetasLogin;

// A small plant for the station: company 1 with its production parameters and movement type,
// the deboning line 1 (origin 'D') with a running order 10 and its item of product "1001"
// PICANHA, the employee TARVO (the session user, password "senha#1") allowed on deboning, and
// this workstation's scale parameters with one generic scale on COM5 (no port mapped: tests
// map it to a pty or point it at a TCP port). Its own settings file and workstation folder;
// sounds recorded, not played.
class EstacaoPlantTest : public PlantDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static QString senha() { return QStringLiteral("senha#1"); }
    QString estacao() const;
    // Sets a value in the library's settings file of this test.
    void configuracao(const QString &chave, const QVariant &valor);
    // Points COM5 at a serial device path (a pty's slave).
    void portaBalanca(const QString &caminho);
    // The scale item becomes a TCP scale on 127.0.0.1:porta.
    void balancaTcp(quint16 porta);
    // Scale item settings (columns of PARAMETRO_BALANCA_ITEM), e.g. "NUMERO_DECIMAIS = 3".
    void itemBalanca(const QString &atribuicoes);
    // Scale model of the item (a row of TARVO_PCP.BALANCA: name and routine).
    void modeloBalanca(const QString &nome, const QString &rotina);

    // Waits (running events) until the condition holds; false after about 5 s.
    template <class F>
    bool espera(F condicao, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!condicao()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QStringList sons;
    QTemporaryDir pasta;
    QByteArray configAnterior;
    QByteArray tmpAnterior;
};
