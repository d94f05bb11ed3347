/*
 * Turns what is typed or read into the product edit into a checked code, without touching the
 * database. The free functions keep no state and report bad input through a refusal text, an empty
 * text or nullopt. LeituraProduto keeps the state between keystrokes: tecla() fills the GTIN and
 * internal-label buffers side by side, and enter() picks the action and empties both.
 */
#include "station/rules/IdentificacaoProduto.h"

namespace fl::station {

namespace {

bool soDigitos(QStringView s)
{
    // An empty text does not count as digits, and only ASCII 0 to 9 pass, so the conversions made
    // after this check never meet an unreadable character.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString verificaGtin13(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.size() != 13 || !soDigitos(c))
        return QStringLiteral("Código GTIN-13 inválido! O código deve ter 13 dígitos (informado: \"%1\").").arg(c);
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += c.at(i).digitValue() * (i % 2 ? 3 : 1);
    // For 1234567890128 the weighted sum is 92, so the digit is 10 - 2 = 8. The outer % 10 turns
    // the 10 of a sum such as 90 into 0.
    const int digito = (10 - soma % 10) % 10;
    if (c.at(12).digitValue() != digito)
        return QStringLiteral("Código GTIN-13 inválido! O dígito verificador de %1 não confere (esperado %2). "
                              "Verifique o código informado.")
            .arg(c)
            .arg(digito);
    return {};
}

QString mensagemGtinNaoLocalizado()
{
    return QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");
}

bool ehEtiquetaPorcionado(const QString &texto)
{
    return texto.trimmed().startsWith(QLatin1Char('F'));
}

std::optional<TEtiquetaPorcionado> decodificaEtiquetaPorcionado(const QString &texto)
{
    const QString t = texto.trimmed();
    if (!t.startsWith(QLatin1Char('F')) || t.size() < 32)
        return std::nullopt;
    // 1-based positions: 2-9 product, 10-15 gross g, 16-21 net g, 22-24 pieces, 25-32 ddmmyyyy.
    const QStringView v(t);
    const QStringView produto = v.mid(1, 8), bruto = v.mid(9, 6), liquido = v.mid(15, 6), pecas = v.mid(21, 3),
                      data = v.mid(24, 8);
    for (QStringView campo : {produto, bruto, liquido, pecas, data})
        if (!soDigitos(campo))
            return std::nullopt;
    TEtiquetaPorcionado e;
    // The number round trip drops the padding. An all-zero code becomes "0" and is refused below,
    // as is an impossible date such as 31022024.
    e.codigoProduto = QString::number(produto.toLongLong());
    e.pesoBruto = bruto.toLongLong() / 1000.0;
    e.pesoLiquido = liquido.toLongLong() / 1000.0;
    e.pecas = pecas.toInt();
    e.dataProducao = QDate(data.mid(4, 4).toInt(), data.mid(2, 2).toInt(), data.mid(0, 2).toInt());
    if (!e.dataProducao.isValid() || e.codigoProduto == QLatin1String("0"))
        return std::nullopt;
    return e;
}

QString mensagemPorcionadoInvalido()
{
    return QStringLiteral("Código de Barras de Porcionados inválido!");
}

QString produtoDaEtiquetaInterna(const QString &digitos)
{
    if (digitos.size() < 18)
        return {};
    // Product codes are kept without leading zeros; the label pads them to 8 digits.
    const QString codigo = digitos.mid(10, 8);
    return soDigitos(codigo) ? QString::number(codigo.toLongLong()) : codigo;
}

QString mensagemEtiquetaOutroProduto(const QString &codigo)
{
    return QStringLiteral("Etiqueta pertence ao produto (") + codigo +
           QStringLiteral("), diferente do produto da produção!");
}

void LeituraProduto::entra()
{
    m_utilizaQr = false;
}

bool LeituraProduto::tecla(QChar c, bool modoCodigoBarras)
{
    const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Only an '=' that comes before any collected digit starts a QR code. After '&' m_utilizaQr
    // stays set, so digits that trail the code are not added to the label.
    if (c == QLatin1Char('=') && m_interna.isEmpty()) {
        m_lerQr = true;
        m_utilizaQr = true;
    } else if (c == QLatin1Char('&')) {
        m_lerQr = false;
    }
    if (digito && (m_lerQr || !m_utilizaQr))
        m_interna += c;
    if (modoCodigoBarras) {
        if (!digito)
            return false;
        m_ean += c;
    }
    return true;
}

LeituraProduto::Acao LeituraProduto::enter(bool modoCodigoBarras)
{
    Acao acao = Acao::Outra;
    // Both results are copied before esquece() empties the buffers, so eanLido() and
    // produtoInterna() still answer after Enter.
    m_eanEnter = m_ean;
    if (modoCodigoBarras) {
        acao = Acao::ConsultaGtin;
    } else if (m_interna.size() == kTamanhoEtiquetaInterna) {
        m_ultimaInterna = m_interna;
        acao = Acao::EtiquetaInterna;
    }
    esquece();
    return acao;
}

void LeituraProduto::esquece()
{
    // m_utilizaQr is left alone here; only entra() resets it.
    m_ean.clear();
    m_interna.clear();
    m_lerQr = false;
}

} // namespace fl::station
