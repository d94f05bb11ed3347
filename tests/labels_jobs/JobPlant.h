#pragma once

// A plant database in a file (label jobs open connections of their own to it), with the
// library's "Data_Base" attached as a host would hand it over, a small production set-up and
// ZPL layouts, a settings file whose [ports] map LPT1 to a FIFO, and the job messages collected
// instead of shown.

#include "labels/TEtiqueta.h"
#include "support/PlantDb.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

struct MensagemVista {
    QString texto;
    int fonte = 0;
    bool som = false;
};

class JobPlantTest : public PlantDbTest {
public:
    // Raw SQL on the host connection, for case tables.
    void run(const QString &sql) { exec(sql); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Without the library's "Data_Base" (a test that loads the whole library attaches its own).
    bool m_attachDataBase = true;

    qint64 count(const QString &table, const QString &where = QString());

    // A box label of product 1001 on order 100, item 1000, lot 5, line 1, printed with the ZPL
    // layout 10 to `porta`.
    TEtiqueta etiquetaCaixa(const QString &porta) const;
    // Adds a ZPL layout whose query returns NUMERO_CAIXA, CODIGO_PRODUTO and PESO and whose
    // template carries them (plus `enchimento` characters of filler).
    void addLayoutZPL(int id, int enchimento = 0, bool ativo = true);

    QList<MensagemVista> mensagens() const;
    QStringList textos() const;

    QString m_file;
    QString m_fifo;
    std::unique_ptr<QTemporaryDir> m_dir;

private:
    mutable std::mutex m_mutex;
    QList<MensagemVista> m_mensagens;
};
