/*
 * Builds the SQL of the output station's datasets and of its login, opens them with bound
 * parameters and reads single fields from their current rows. The constructors only set statement
 * texts; the abre routines bind values and open, and later reads go through valor, which turns a
 * closed or empty dataset into Null. At login the order matters: carregaDireitos fills key 0 of
 * the scratch table, the line queries filter on that key, and abreDireitosEstorno takes its
 * company from the current line. The static lookups run on a query of their own and leave the
 * datasets untouched. The last function maps a line's process type to the station's origin.
 */
#include "station/rules/DadosImpressaoEtiquetas.h"

#include "common/routines/Rotinas.h"
#include "labels/PecasRestantes.h"

using fl::db::Query;

namespace fl::station {

namespace {

// "SELECT /*PRG# 4902*/ ..." : the marker follows the first keyword.
QString sql(const char *primeiraPalavra, const char *resto)
{
    return QString::fromLatin1(primeiraPalavra) + QLatin1Char(' ') + QString::fromLatin1(kMarcaEstacao) + QLatin1Char(' ')
        + QString::fromUtf8(resto);
}

// Scans the dataset from its first row and compares as text, so a numeric id and the same id held
// as a string match. A hit leaves the cursor on the first matching row, which is how the caller
// selects it.
bool posiciona(Query &q, const QString &campo, const QVariant &valor)
{
    // A closed dataset or a Null value ends here without moving the cursor, unlike a failed
    // search, which goes back to the first row.
    if (!q.active() || valor.isNull())
        return false;
    const QString alvo = valor.toString();
    for (q.first(); !q.eof(); q.next())
        if (q.field(campo).asString() == alvo)
            return true;
    // The failed scan left the cursor past the last row, where field reads would give Null; going
    // back to the first row keeps a current row when the dataset has any.
    q.first();
    return false;
}

// The columns use the alias L, so the statement must name LINHA_PRODUCAO that way. The last six,
// from OBRIGA_ORDEM_RECEBIMENTO_OP on, are not selected by abreLinhaDaCaixa; after that call
// linha() gives Null for them.
constexpr const char *kLinhaColunas = R"(L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO,
       L.CODIGO_ALMOXARIFADO_PRODUCAO, L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ, L.PERMITE_SELECIONAR_OP,
       L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS, L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA,
       L.IDENTIFICA_PRODUTO_PRODUZIR, L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA,
       L.UTILIZA_ESTEIRA_AUTOMATIZADA, L.OBRIGA_ORDEM_RECEBIMENTO_OP, L.UTILIZA_PRE_ETQ_QUANTIDADE,
       NVL(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO, L.FORNECEDOR_ESTEIRA_AUTOMAT,
       NVL(L.PRE_ETIQUETA_IDALFANUMERICO, 0) PRE_ETIQUETA_IDALFANUMERICO,
       NVL(L.PRE_ETIQUETA_ID_TABELA_PCP, 0) PRE_ETIQUETA_ID_TABELA_PCP)";

} // namespace

// --- login -------------------------------------------------------------------------------------

DadosLoginEstacao::DadosLoginEstacao()
{
    Q_Direitos.setSql(sql("SELECT", R"(F.IMPRIMIR_ETIQUETA_DESOSSA, F.IMPRIMIR_ETIQUETA_MIUDOS, F.IMPRIMIR_ETIQUETA_TENDAL,
       F.IMPRIMIR_ETIQUETA_EMBUTIDOS, F.IMPRIMIR_ETIQ_INDUSTRIALIZADO
  FROM TARVO_RH.FUNCIONARIO F
 WHERE UPPER(F.USERNAME) = UPPER(TRIM(USER)))"));
    // A line is listed only when it is active, assigned to the connected user, in a permitted
    // company and of a process type stored under key 0. With key 0 empty the IN test matches
    // nothing and the list is empty.
    Q_Linha.setSql(sql("SELECT", kLinhaColunas) + QString::fromUtf8(R"(
  FROM TARVO_PCP.LINHA_PRODUCAO L
  JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA
  JOIN TARVO_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO
 WHERE L.ATIVA = 1
   AND TARVO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
   AND U.USUARIO = TRIM(USER)
   AND E.CODIGO_EMPRESA = :codigo_empresa
   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 0)
 ORDER BY L.DESCRICAO)"));
    // Filters by user, company and process type as Q_Linha does, but without the ATIVA test, so an
    // id found here may be absent from Q_Linha; posicionaLinha reports that with false.
    Q_LinhaPadrao.setSql(sql("SELECT", R"(L.ID_LINHA_PRODUCAO, L.TIPO_PROCESSO
  FROM TARVO_PCP.LINHA_PRODUCAO L
  JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA
  JOIN TARVO_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO
 WHERE TARVO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
   AND U.USUARIO = TRIM(USER)
   AND E.CODIGO_EMPRESA = :codigo_empresa
   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 0))"));
    // Only processes with manual output weighing are listed. POSSUI_PROCESSO_IRMAO counts the row
    // itself, and also siblings with another kind of weighing: 1 means alone in its group, 2 means
    // one sibling. A Null AGRUPAR gives 0, because Null never equals Null in SQL.
    Q_Processo.setSql(sql("SELECT", R"(LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO,
       SUBSTR(P.DESCRICAO, 1, 30) DESCRICAO_PROCESSO, LP.SEQUENCIA,
       LP.PESAGEM_ENTRADA, DECODE(LP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,
       LP.PESAGEM_SAIDA, DECODE(LP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,
       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO,
       (SELECT COUNT(1) FROM TARVO_PCP.LINHA_PRODUCAO_PROCESSO X
         WHERE X.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND X.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO
  FROM TARVO_PCP.PROCESSO P
  JOIN TARVO_PCP.LINHA_PRODUCAO_PROCESSO LP ON LP.ID_PROCESSO = P.ID_PROCESSO
 WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND LP.PESAGEM_SAIDA = 'M'
 ORDER BY LP.SEQUENCIA)"));
    Q_DireitosUsuarioEstorno.setSql(sql("SELECT", R"(P.CODIGO_EMPRESA, P.TIPO_PERMISSAO_ESTORNO, P.FORMA_LEITURA, P.USUARIO
  FROM TARVO_PCP.PARAMETRO_USUARIO_ESTORNO P
 WHERE UPPER(P.USUARIO) = UPPER(TRIM(USER))
   AND P.CODIGO_EMPRESA = :codigo_empresa)"));
}

// Must run before abreLinhas and abreLinhaPadrao, whose statements read key 0 when they are
// opened. If the rights are loaded again, the line datasets have to be reopened to reflect them.
void DadosLoginEstacao::carregaDireitos()
{
    Q_Direitos.close();
    Q_Direitos.open();
    // Cleared before the test for a row, so a user without an employee record ends with no letters
    // instead of those left by an earlier call.
    LimpaClausulaIn(0);
    if (Q_Direitos.eof())
        return;
    // Pairs each right with the TIPO_PROCESSO letter it opens. With IMPRIMIR_ETIQUETA_DESOSSA and
    // IMPRIMIR_ETIQUETA_TENDAL at 1 and the others at 0, key 0 receives 'D' and 'T', and only
    // lines of those two types are listed.
    const std::pair<const char *, const char *> direitos[] = {
        {"IMPRIMIR_ETIQUETA_DESOSSA", "D"}, {"IMPRIMIR_ETIQUETA_MIUDOS", "M"}, {"IMPRIMIR_ETIQUETA_TENDAL", "T"},
        {"IMPRIMIR_ETIQUETA_EMBUTIDOS", "E"}, {"IMPRIMIR_ETIQ_INDUSTRIALIZADO", "I"}};
    for (const auto &[coluna, letra] : direitos)
        if (Q_Direitos.field(QString::fromLatin1(coluna)).asInteger() == 1)
            InsereClausulaIn(0, QString::fromLatin1(letra));
}

void DadosLoginEstacao::abreLinhas(const QVariant &codigoEmpresa)
{
    Q_Linha.close();
    Q_Linha.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    Q_Linha.open();
}

void DadosLoginEstacao::abreLinhaPadrao(const QVariant &codigoEmpresa)
{
    Q_LinhaPadrao.close();
    Q_LinhaPadrao.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    Q_LinhaPadrao.open();
}

// The new text stays in Q_Linha for the life of the object and has no codigo_empresa parameter, so
// abreLinhas no longer fits this object afterwards. The row is found by id alone: neither the
// user's assignments, nor ATIVA, nor key 0 play a part.
void DadosLoginEstacao::abreLinhaDaCaixa(const QVariant &idLinhaProducao)
{
    Q_Linha.close();
    Q_Linha.setSql(QStringLiteral(
        "SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO, L.CODIGO_ALMOXARIFADO_PRODUCAO,"
        " L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ, L.PERMITE_SELECIONAR_OP, L.LOTE_ABATE_ETIQUETA_OP_DESTINO,"
        " L.INFORMAR_QTDE_PECAS, L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA, L.IDENTIFICA_PRODUTO_PRODUZIR,"
        " L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, L.UTILIZA_ESTEIRA_AUTOMATIZADA"
        " FROM TARVO_PCP.LINHA_PRODUCAO L WHERE L.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"));
    if (idLinhaProducao.isNull() || !idLinhaProducao.isValid())
        Q_Linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setNull();
    else
        Q_Linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(idLinhaProducao.toDouble());
    Q_Linha.open();
}

void DadosLoginEstacao::abreProcessos(const QVariant &idLinha)
{
    Q_Processo.close();
    Q_Processo.param(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(idLinha);
    Q_Processo.open();
}

// Q_Linha must already be open and placed on the wanted line, since the company is read from its
// current row.
void DadosLoginEstacao::abreDireitosEstorno()
{
    Q_DireitosUsuarioEstorno.close();
    Q_DireitosUsuarioEstorno.param(QStringLiteral("codigo_empresa")).setValue(linha(QStringLiteral("CODIGO_EMPRESA")));
    Q_DireitosUsuarioEstorno.open();
}

QVariant DadosLoginEstacao::linha(const QString &campo) const
{
    return DadosImpressaoEtiquetas::valor(Q_Linha, campo);
}

QVariant DadosLoginEstacao::processo(const QString &campo) const
{
    return DadosImpressaoEtiquetas::valor(Q_Processo, campo);
}

// Without a row the Null value becomes an empty text, so callers can't tell a user without a
// record from one whose right is blank. Trimming removes padding before the letter is compared.
QString DadosLoginEstacao::tipoPermissaoEstorno() const
{
    return DadosImpressaoEtiquetas::valor(Q_DireitosUsuarioEstorno, QStringLiteral("TIPO_PERMISSAO_ESTORNO")).toString().trimmed();
}

// On a miss Q_Linha stands on its first row, not on the earlier one. Check the result before
// reading linha(), or the fields of another line are used.
bool DadosLoginEstacao::posicionaLinha(const QVariant &idLinha)
{
    return posiciona(Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), idLinha);
}

// Searches by ID_PROCESSO, not by the id of the line's process row. If a process occurs twice in
// the line, the one with the lower SEQUENCIA is found, as the dataset is sorted by it.
bool DadosLoginEstacao::posicionaProcesso(const QVariant &idProcesso)
{
    return posiciona(Q_Processo, QStringLiteral("ID_PROCESSO"), idProcesso);
}

// A database error is swallowed and reads the same as the parameter being off, so the caller goes
// on without production locations.
bool DadosLoginEstacao::producaoPorLocal(const QVariant &codigoEmpresa)
{
    try {
        Query q;
        q.setSql(sql("SELECT", "NVL(P.PRODUCAO_POR_LOCAL, 0) PRODUCAO_POR_LOCAL FROM TARVO_PCP.PARAMETROS P WHERE P.CODIGO_EMPRESA = :codigo_empresa"));
        q.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
        q.open();
        return !q.eof() && q.field(QStringLiteral("PRODUCAO_POR_LOCAL")).asInteger() == 1;
    } catch (const std::exception &) {
        return false;
    }
}

// Only the first row is read and the sort is by id, so a user with locations 7 and 3 gets 3. The
// join with PARAMETROS means a company without a parameter row gives -1 even when locations exist.
qint64 DadosLoginEstacao::localProducaoUsuario(const QVariant &codigoEmpresa)
{
    try {
        Query q;
        q.setSql(sql("SELECT", R"(L.ID_LOCAL_PRODUCAO, L.ID_LOCAL_PRODUCAO || ' - ' || L.DESCRICAO DESCRICAO
  FROM TARVO_PCP.LOCAL_PRODUCAO L
  JOIN TARVO_PCP.LOCAL_PRODUCAO_USUARIO U ON U.ID_LOCAL_PRODUCAO = L.ID_LOCAL_PRODUCAO
  JOIN TARVO_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = L.CODIGO_EMPRESA
 WHERE L.CODIGO_EMPRESA = :codigo_empresa
   AND UPPER(U.USUARIO) = UPPER(TRIM(USER))
 ORDER BY L.ID_LOCAL_PRODUCAO)"));
        q.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
        q.open();
        return q.eof() ? -1 : q.field(QStringLiteral("ID_LOCAL_PRODUCAO")).asInteger();
    } catch (const std::exception &) {
        return -1;
    }
}

// The order must be open and also have an hours record without an end in state 'A' or 'S'. Errors
// are not caught here, unlike in the two lookups above, so a failed query reaches the caller
// instead of reading as "no order".
bool DadosLoginEstacao::ordemAtivaNaLinha(const QVariant &idLinha)
{
    Query q;
    q.setSql(sql("SELECT", R"(DISTINCT H.ID_TABELA_PCP
  FROM TARVO_PCP.HISTORICO_HORAS_TABELA_PCP H
  JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = H.ID_TABELA_PCP
 WHERE H.SITUACAO IN ('A', 'S')
   AND T.ID_LINHA_PRODUCAO = :id_linha_producao
   AND T.DATA_ENCERRAMENTO IS NULL
   AND H.DATA_FIM IS NULL)"));
    q.param(QStringLiteral("id_linha_producao")).setValue(idLinha);
    q.open();
    return !q.eof();
}

// The name is trimmed here and upper-cased by the server, so " op01 " finds OP01.
qint64 DadosLoginEstacao::codigoUsuario(const QString &usuario)
{
    Query q;
    q.setSql(sql("SELECT", "USER_ID FROM ALL_USERS WHERE USERNAME = UPPER(:usuario)"));
    q.param(QStringLiteral("usuario")).setText(usuario.trimmed());
    q.open();
    return q.eof() ? 0 : q.field(QStringLiteral("USER_ID")).asInteger();
}

// An anonymous block, so the marker follows BEGIN instead of the first keyword of the UPDATE. An
// id that matches no row changes nothing and raises no error. The block has no COMMIT; keeping the
// change depends on the connection's transaction handling.
void DadosLoginEstacao::gravaPortaImpressora(const QVariant &idParametroBalanca, const QString &porta)
{
    Query q;
    q.setSql(QStringLiteral("BEGIN ") + QString::fromLatin1(kMarcaEstacao) + QStringLiteral(R"(
  UPDATE TARVO_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :porta WHERE ID_PARAMETRO_BALANCA = :id_parametro_balanca;
END;)"));
    q.param(QStringLiteral("porta")).setText(porta);
    q.param(QStringLiteral("id_parametro_balanca")).setValue(idParametroBalanca);
    q.execSql();
}

// --- station -----------------------------------------------------------------------------------

DadosImpressaoEtiquetas::DadosImpressaoEtiquetas()
{
    // Selecting P.* lets callers read any parameter column by name through valor without a change
    // to this text.
    Q_Parametros.setSql(sql("SELECT", "P.* FROM TARVO_PCP.PARAMETROS P WHERE P.CODIGO_EMPRESA = :codigo_empresa"));
    Q_ParametroNumeroEtiqueta.setSql(sql("SELECT", R"(N.*, E.SIF
  FROM TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA N
  JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.CODIGO_EMPRESA = :codigo_empresa)"));
    // The order's items with the layouts their labels use (key 88 holds the order).
    Q_GRF.setSql(sql("SELECT", R"(I.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP,
       COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO,
       I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET, PA.LAYOUT_PALLET_HOMOGENEO
  FROM TARVO_PCP.TABELA_PCP T
  JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP
  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN TARVO_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA
 WHERE T.ID_TABELA_PCP IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 88)
 ORDER BY I.ID_ITEM_TABELA_PCP)"));
    // The order's layouts (main, secondary, reprocessing, pallet) that have graphics packages.
    Q_CarregaGRF.setSql(sql("SELECT", R"(DISTINCT G.ID_LAYOUT_EXP, G.ID_PACOTE_GRF, PG.DESCRICAO
  FROM TARVO_VEN.LAYOUT_EXP_GRF G
  JOIN TARVO_PCP.PACOTE_GRF PG ON PG.ID_PACOTE_GRF = G.ID_PACOTE_GRF
 WHERE EXISTS (SELECT 1
                 FROM TARVO_PCP.ITEM_TABELA_PCP I
                 LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                 LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP
                  AND (G.ID_LAYOUT_EXP = COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP)
                       OR G.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO
                       OR G.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_REPROCESSO
                       OR G.ID_LAYOUT_EXP = I.ID_LAYOUT_ETIQUETA_PALLET))
 ORDER BY G.ID_LAYOUT_EXP, G.ID_PACOTE_GRF)"));
    // PORTA is the port, or else IP and IP_PORTA joined by ':'. INDICE counts the distinct ports
    // that sort below the row's own: scales on COM1, COM3 and COM3 get 0, 1 and 1. The comparison
    // is textual, so COM10 comes before COM2. A Null PADRAO counts as 1 and sorts with the default
    // scales.
    qryBalanca.setSql(sql("SELECT", R"(I.DESCRICAO_BALANCA, I.ID_BALANCA, I.ID_PARAMETRO_BALANCA_ITEM,
       COALESCE(I.PORTA, I.IP || ':' || I.IP_PORTA) PORTA, I.ID_PARAMETRO_BALANCA,
       (SELECT COUNT(DISTINCT COALESCE(X.PORTA, X.IP || ':' || X.IP_PORTA))
          FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM X
         WHERE X.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA
           AND COALESCE(X.PORTA, X.IP || ':' || X.IP_PORTA) < COALESCE(I.PORTA, I.IP || ':' || I.IP_PORTA)) INDICE,
       NVL(I.PADRAO, 1) PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA
  FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM I
  JOIN TARVO_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA
  LEFT JOIN TARVO_PCP.BALANCA B ON B.ID_BALANCA = I.ID_BALANCA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.ESTACAO = :NOME_ESTACAO
 ORDER BY NVL(I.PADRAO, 1) DESC, I.ID_PARAMETRO_BALANCA_ITEM)"));
    // One row per distinct port, numbered from 0. Each port is joined to the ports up to and
    // including itself: for COM1, COM3 and COM3, the COM3 group has four joined rows but two
    // distinct ports, so INDICE is 1. COUNT needs DISTINCT because of such shared ports. The index
    // agrees with qryBalanca's while the workstation has one parameter row in the company, so
    // change the port expression or its order in both statements.
    Q_ListaBalanca.setSql(sql("SELECT", R"(COUNT(DISTINCT D.PORTA) - 1 INDICE, A.PORTA, MIN(A.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM
  FROM (SELECT COALESCE(I.PORTA, I.IP || ':' || I.IP_PORTA) PORTA, I.ID_PARAMETRO_BALANCA_ITEM, I.ID_PARAMETRO_BALANCA
          FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM I
          JOIN TARVO_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ESTACAO = :NOME_ESTACAO) A
  JOIN (SELECT DISTINCT COALESCE(I.PORTA, I.IP || ':' || I.IP_PORTA) PORTA
          FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM I
          JOIN TARVO_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ESTACAO = :NOME_ESTACAO) D ON D.PORTA <= A.PORTA
 GROUP BY A.PORTA
 ORDER BY A.PORTA)"));
    // With filtra_processo at 0 the OR lets boxes of every process through and id_processo is
    // ignored. Newest labels come first, and the box id settles equal times. The LEFT JOIN keeps a
    // box whose product isn't found, with a Null CODIGO_PRODUTO.
    Q_Resumo.setSql(sql("SELECT", R"(L.NUMERO_CAIXA, L.PESO, TO_CHAR(L.DATA_ETIQUETA, 'HH24:MI') HORA, P.CODIGO_PRODUTO,
       L.ID_LOTE_ENTRADA
  FROM TARVO_PCP.LOTE_ENTRADA L
  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
 WHERE L.ID_TABELA_PCP = :id_tabela_pcp
   AND L.NOME_TERMINAL = :nome_terminal
   AND (:filtra_processo = 0 OR L.ID_PROCESSO = :id_processo)
 ORDER BY L.DATA_ETIQUETA DESC, L.ID_LOTE_ENTRADA DESC)"));
    Q_ResumoLote.setSql(sql("SELECT", R"(A.NUMERO_LOTE, E.QUANTIDADE_PECA, E.ID_LOTE_ENTRADA_LOTE_ABATE, E.ID_LOTE_ENTRADA,
       E.ID_LOTE_ABATE, A.SEQUENCIA
  FROM TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE E
  JOIN TARVO_PEC.LOTE_ABATE A ON A.ID_LOTE_ABATE = E.ID_LOTE_ABATE
 WHERE E.ID_LOTE_ENTRADA = :id_lote_entrada
 ORDER BY E.ID_LOTE_ENTRADA_LOTE_ABATE DESC)"));
    // The item's traceability counters (the pieces the label job checks a box against).
    Q_Rastreabilidade.setSql(fl::labels::sqlPecasRestantes());
    Q_RecipienteIndustrial.setSql(sql("SELECT", R"(R.CODIGO, R.DESCRICAO, R.PESO, R.ID_RECIPIENTE_INDUSTRIAL
  FROM TARVO_PCP.RECIPIENTE_INDUSTRIAL R
 ORDER BY R.CODIGO)"));
}

void DadosImpressaoEtiquetas::abreParametros(const QVariant &codigoEmpresa)
{
    Q_Parametros.close();
    Q_Parametros.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    Q_Parametros.open();
}

void DadosImpressaoEtiquetas::abreParametroNumeroEtiqueta(const QVariant &codigoEmpresa)
{
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    Q_ParametroNumeroEtiqueta.open();
}

void DadosImpressaoEtiquetas::abreBalancas(const QString &estacao, const QVariant &codigoEmpresa)
{
    qryBalanca.close();
    qryBalanca.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    qryBalanca.param(QStringLiteral("NOME_ESTACAO")).setText(estacao);
    qryBalanca.open();
}

void DadosImpressaoEtiquetas::abreListaBalancas(const QString &estacao, const QVariant &codigoEmpresa)
{
    Q_ListaBalanca.close();
    Q_ListaBalanca.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    Q_ListaBalanca.param(QStringLiteral("NOME_ESTACAO")).setText(estacao);
    Q_ListaBalanca.open();
}

void DadosImpressaoEtiquetas::abreResumo(const QVariant &idTabelaPcp, const QString &estacao, bool filtraProcesso,
                                         const QVariant &idProcesso)
{
    Q_Resumo.close();
    Q_Resumo.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp.isNull() ? QVariant(0) : idTabelaPcp);
    Q_Resumo.param(QStringLiteral("nome_terminal")).setText(estacao);
    Q_Resumo.param(QStringLiteral("filtra_processo")).setInteger(filtraProcesso ? 1 : 0);
    // Bound even when unused, because the statement names the parameter in both cases. Without the
    // filter, process 7 is bound as 0 and ignored; with it, 7 is bound and only its boxes appear.
    // A Null process with the filter on also becomes 0, which doesn't lift the filter.
    Q_Resumo.param(QStringLiteral("id_processo")).setValue(filtraProcesso && !idProcesso.isNull() ? idProcesso : QVariant(0));
    Q_Resumo.open();
}

void DadosImpressaoEtiquetas::abreResumoLote(const QVariant &idLoteEntrada)
{
    Q_ResumoLote.close();
    Q_ResumoLote.param(QStringLiteral("id_lote_entrada")).setValue(idLoteEntrada);
    Q_ResumoLote.open();
}

void DadosImpressaoEtiquetas::abreRecipientes()
{
    Q_RecipienteIndustrial.close();
    Q_RecipienteIndustrial.open();
}

// The common reader behind linha(), processo() and funcionario(). A column the statement doesn't
// select also gives Null instead of an error, which allows for texts with fewer columns but also
// means a misspelt name goes unnoticed.
QVariant DadosImpressaoEtiquetas::valor(const Query &q, const QString &campo)
{
    if (!q.active() || q.eof() || q.fieldIndex(campo) < 0)
        return {};
    return q.field(campo).value();
}

// Each call queries the employee table again, so read a column once and keep it when it is needed
// repeatedly.
QVariant DadosImpressaoEtiquetas::funcionario(const QString &campo)
{
    Query q;
    q.setSql(sql("SELECT", "F.* FROM TARVO_RH.FUNCIONARIO F WHERE UPPER(F.USERNAME) = UPPER(TRIM(USER))"));
    q.open();
    return valor(q, campo);
}

// COUNT returns a row even when nothing matches, so the answer rests on QTD being above 0. The
// workstation is matched by name alone, without a company, and only terminal rows of TIPO 'S'
// count.
bool DadosImpressaoEtiquetas::estacaoPossuiProdutos(const QString &estacao)
{
    Query q;
    q.setSql(sql("SELECT", R"(COUNT(1) QTD
  FROM TARVO_PCP.LINHA_PROC_TERMINAL_PRODUTO TP
  JOIN TARVO_PCP.LINHA_PRODUCAO_PROC_TERMINAL LT ON LT.ID_LINHA_PRODUCAO_PROC_TERM = TP.ID_LINHA_PRODUCAO_PROC_TERM
  JOIN TARVO_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = LT.ID_PARAMETRO_BALANCA
 WHERE LT.TIPO = 'S'
   AND P.ESTACAO = :estacao)"));
    q.param(QStringLiteral("estacao")).setText(estacao);
    q.open();
    return !q.eof() && q.field(QStringLiteral("QTD")).asInteger() > 0;
}

// Uses the database server's clock, so workstations with different local times get the same
// answer. The 24-hour, zero-padded form, such as "07:05", sorts as text in time order. DUAL gives
// exactly one row, hence no test for an empty result.
QString DadosImpressaoEtiquetas::horaTransacaoServidor()
{
    Query q;
    q.setSql(sql("SELECT", "TO_CHAR(SYSDATE, 'HH24:MI') HORA_TRANSACAO FROM DUAL"));
    q.open();
    return q.field(QStringLiteral("HORA_TRANSACAO")).asString();
}

// --- origin ------------------------------------------------------------------------------------

} // namespace fl::station

#include "station/rules/EstadoImpressaoEtiquetas.h"

namespace fl::station {

// Takes the same letters that carregaDireitos stores, ignoring case and surrounding spaces. The
// letter is kept in the result except for 'D', which becomes "P": " d " gives "P" and "Desossa",
// while "m" gives "M". Don't compare the result's letter with TIPO_PROCESSO directly.
OrigemEstacao origemDaLinha(const QString &tipoProcesso)
{
    const QString t = tipoProcesso.trimmed().toUpper();
    if (t == QLatin1String("D"))
        return {QStringLiteral("P"), QStringLiteral("Desossa")};
    if (t == QLatin1String("E"))
        return {QStringLiteral("E"), QStringLiteral("Embutidos")};
    if (t == QLatin1String("M"))
        return {QStringLiteral("M"), QStringLiteral("Miúdos")};
    if (t == QLatin1String("I"))
        return {QStringLiteral("I"), QStringLiteral("Industrializados")};
    if (t == QLatin1String("T"))
        return {QStringLiteral("T"), QStringLiteral("Tendal")};
    // An empty or unknown type gives a default-made origin, not an error, so the caller has to
    // handle that case.
    return {};
}

} // namespace fl::station
