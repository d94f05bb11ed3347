// TF_ImpressaoEtiquetas: the production date and the print date of the next box, and the
// print-date controls.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/routines/Rotinas.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "station/U_ImpressaoEtiquetasLogin.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QList>

using fl::station::DadosImpressaoEtiquetas;

namespace {

// Reads one column of a query by its name. The name is converted as Latin-1, so it must stay plain
// ASCII, as the column names used below are.
QVariant campo(const fl::db::Query &q, const char *nome)
{
    return DadosImpressaoEtiquetas::valor(q, QString::fromLatin1(nome));
}

// A null column or setting counts as 0, so the `== 1` tests below read a missing permission as
// "not granted".
int inteiro(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

// --- dates -------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AtualizaDataProducao()
{
    // With no login there is no line to ask, so the permission is off.
    const bool permiteAlterar = m_login && inteiro(m_login->linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 1;
    // For an origin other than "T", a line without the permission loses both date boxes. They are
    // unchecked as well as hidden, because the fixed-date box decides further down whether the
    // date is recalculated.
    if (Origem != QLatin1String("T") && !permiteAlterar) {
        Checkbox_Data->setChecked(false);
        Checkbox_Data->setEnabled(false);
        Checkbox_Data->hide();
        cbDataFixa->setChecked(false);
        cbDataFixa->setEnabled(false);
        cbDataFixa->hide();
        lblFixar->hide();
    } else {
        Checkbox_Data->show();
        cbDataFixa->show();
        lblFixar->show();
        cbDataFixa->setEnabled(Checkbox_Data->isEnabled());
    }
    const QVariant empresa = m_login && m_login->Q_Linha.active() ? m_login->linha(QStringLiteral("CODIGO_EMPRESA")) : EmpresaAtual();
    abreParametros(empresa);
    Q_ParametrosAfterOpen();

    const QDateTime servidor = DataHoraServidor();
    QDate producaoDia = servidor.date();
    const QString inicioDia = campo(Q_Parametros, "HORA_INICIO_DIA").toString().trimmed();
    // The times are compared as text, which follows clock order only while both are zero-padded
    // "HH:mm". With a day starting at "06:00", a box made at 02:15 on the 10th belongs to the 9th;
    // at 06:00 exactly it belongs to the 10th.
    if (!inicioDia.isEmpty() && servidor.toString(QStringLiteral("HH:mm")) < inicioDia)
        producaoDia = producaoDia.addDays(-1);
    data_producao = QDateTime(producaoDia, QTime(0, 0));
    // Outside origin "T" the production date of the product details replaces the one worked out
    // from the clock, if there is one.
    if (Origem != QLatin1String("T")) {
        const QVariant dataDetalhe = campo(Q_DetalhesProduto, "DATA_PRODUCAO");
        if (!dataDetalhe.isNull())
            data_producao = QDateTime(dataDetalhe.toDateTime().date(), QTime(0, 0));
    }
    // A fixed date survives this refresh: the edit keeps its value and only `p_data` is taken from
    // it again.
    if (!cbDataFixa->isChecked()) {
        QDateTime impressao = data_producao;
        if (Origem != QLatin1String("T")) {
            QList<QVariant> candidatas = {campo(Q_DetalhesProduto, "DATA_ETIQUETA"), campo(Q_DetalhesProduto, "DATA_PRODUCAO")};
            if (DataProducaoDataAbate)
                candidatas << campo(Q_DetalhesProduto, "DATA_ABATE");
            // The first filled date wins, in list order. With no DATA_ETIQUETA and a DATA_PRODUCAO
            // of the 12th, the 12th is printed; if all are null, `data_producao` stays.
            for (const QVariant &v : candidatas)
                if (!v.isNull()) {
                    impressao = v.toDateTime();
                    break;
                }
        }
        AdrockDateTimeEdit1->setDate(impressao.date());
    }
    p_data = QDateTime(AdrockDateTimeEdit1->date(), QTime(0, 0));
}

// Reopens the counters query for the current item. A parameter the SQL lacks is skipped, and each
// label takes the column named like its object name, so renaming a label breaks its counter. No
// row shows "0".
void TF_ImpressaoEtiquetas::atualizaRastreabilidade()
{
    // Only a traced item shows (and pays for) its counters.
    if (!utilizaControlePC || !Q_DetalhesProduto.active() || Q_Rastreabilidade.sql().isEmpty())
        return;
    Q_Rastreabilidade.close();
    if (auto *p = Q_Rastreabilidade.findParam(QStringLiteral("id_item_tabela_pcp")))
        p->setValue(campo(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP"));
    if (auto *p = Q_Rastreabilidade.findParam(QStringLiteral("codigo_produto")))
        p->setValue(campo(Q_DetalhesProduto, "CODIGO_PRODUTO"));
    Q_Rastreabilidade.open();
    for (QLabel *l : {QUANTIDADE_PC_SAIDA_PRODUTO, QUANTIDADE_PC_RESTANTE, QUANTIDADE_PC_ENTRADA_CONV, QUANTIDADE_PC_SAIDA_GRUPO})
        l->setText(Q_Rastreabilidade.isEmpty() ? QStringLiteral("0")
                                               : DadosImpressaoEtiquetas::valor(Q_Rastreabilidade, l->objectName()).toString());
}

void TF_ImpressaoEtiquetas::AtualizaDataImpressao()
{
    gbRastreabilidadePc->setVisible(utilizaControlePC);
    // The counters are only shown, so a failure to read them does not stop the date controls from
    // being set.
    try {
        atualizaRastreabilidade();
    } catch (const std::exception &) {
    }
    permite_alterar_data_impressa = inteiro(DadosImpressaoEtiquetas::funcionario(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA"))) == 1;
    const bool permiteLinha = m_login && inteiro(m_login->linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 1;
    bool habilita;
    if (Origem != QLatin1String("T") && !permiteLinha) {
        habilita = false;
    } else {
        const bool dataFixaOp = inteiro(campo(Q_DetalhesProduto, "DATA_ETIQUETA_INFORMADA_OP")) == 1;
        // Every condition must hold: the employee may change the date, the order does not dictate
        // it, it does not follow the slaughter date, and no portioned label is being read.
        habilita = !dataFixaOp && permite_alterar_data_impressa && !DataProducaoDataAbate && !leituraEtiquetaPorcionado;
    }
    Checkbox_Data->setEnabled(habilita);
    Checkbox_Data->setChecked(habilita);
    if (!leituraEtiquetaPorcionado && DataProducaoDataAbate) {
        const QVariant abate = campo(Q_DetalhesProduto, "DATA_ABATE");
        AdrockDateTimeEdit1->setDate(abate.isNull() ? DataHoraServidor().date() : abate.toDateTime().date());
    }
    // `setChecked` emits no `clicked` signal, so the dependent controls are brought in line by a
    // direct call.
    Checkbox_DataClick();
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick()
{
    const bool marcado = Checkbox_Data->isChecked();
    AdrockDateTimeEdit1->setEnabled(marcado);
    cbDataFixa->setEnabled(marcado);
}

void TF_ImpressaoEtiquetas::lblDataImpressaoClick()
{
    if (Checkbox_Data->isEnabled() && Checkbox_Data->isVisible()) {
        Checkbox_Data->toggle();
        Checkbox_DataClick();
    }
}

void TF_ImpressaoEtiquetas::lblFixarClick()
{
    if (cbDataFixa->isEnabled() && cbDataFixa->isVisible())
        cbDataFixa->toggle();
}

// Weighing stops while the date is being changed, and readings already buffered are dropped so
// that none is used with the old date. `saiDaData` turns weighing back on.
void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Change()
{
    pesagemAtiva = false;
    limpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Exit()
{
    saiDaData(AdrockDateTimeEdit1);
    p_data = QDateTime(AdrockDateTimeEdit1->date(), QTime(0, 0));
}

void TF_ImpressaoEtiquetas::cxDataAbateRepExit()
{
    saiDaData(cxDataAbateRep);
}

// Shared by both date fields. Weighing resumes here only when there is no login or its
// `arquivo_balanca` is empty. A date after the server's is put back to the server's date, and the
// abort then skips the rest of the calling handler.
void TF_ImpressaoEtiquetas::saiDaData(QDateEdit *edit)
{
    if (!m_login || m_login->arquivo_balanca.isEmpty()) {
        pesagemAtiva = true;
        limpaBufferBalanca();
    }
    const QDateTime servidor = DataHoraServidor();
    if (edit->date() > servidor.date()) {
        const QSignalBlocker semMudanca(edit); // the reset is not the operator's change
        edit->setDate(servidor.date());
        fl::ui::errorBox(this, QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
        throw fl::ui::SilentAbort();
    }
}
