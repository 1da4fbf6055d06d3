/*
 * Installs on a PostgreSQL server the functions that the host's SQL calls, as two scripts run in
 * order over one connection. The text functions build on one another: a document number goes
 * through SO_NUMERO to keep its digits, FORMATA_PREENCHIDO to pad them and APLICA_MASCARA to place
 * them. The balance functions SALDO_ANTERIOR and SALDO_ATUAL share SALDO_ANTES_DE, which sums
 * SALDO_CONTA or, when a cost object is given, the journal items themselves. The data routines
 * name their tables without a schema, so a caller needs a search_path that finds them. The second
 * script adds a trigger that guards the order of closing.
 */
#include "hostdb/pg/PgFunctions.h"

namespace hostdb {

namespace {

// Each function mirrors its C++ routine line by line; keep them in step.
const char* kFunctions = R"SQL(
-- '#' of the mask filled with the characters of the text, in order.
CREATE OR REPLACE FUNCTION kalvo.APLICA_MASCARA(mascara text, valor text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    saida text := '';
    i integer;
    j integer := 1;
    m text;
BEGIN
    FOR i IN 1 .. length(mascara) LOOP
        m := substr(mascara, i, 1);
        IF m = '#' THEN
            saida := saida || substr(valor, j, 1);
            j := j + 1;
        ELSE
            saida := saida || m;
        END IF;
    END LOOP;
    RETURN saida;
END $$;

-- An amount in ten-thousandths (numeric is exact: no conversion to mind).
CREATE OR REPLACE FUNCTION kalvo.UNIDADES_VALOR(valor numeric) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST(ROUND(valor * 10000) AS bigint) $$;

CREATE OR REPLACE FUNCTION kalvo.SO_NUMERO(texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT regexp_replace(texto, '[^0-9]', '', 'g') $$;

CREATE OR REPLACE FUNCTION kalvo.SO_NUMERO(numero numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kalvo.SO_NUMERO(numero::text) $$;

-- Digits left-padded to the width and masked; no digit or too many: the text trimmed.
CREATE OR REPLACE FUNCTION kalvo.FORMATA_PREENCHIDO(texto text, largura integer, mascara text)
RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    digitos text := kalvo.SO_NUMERO(texto);
BEGIN
    IF digitos = '' OR length(digitos) > largura THEN
        RETURN btrim(texto, E' \t\r\n');
    END IF;
    RETURN kalvo.APLICA_MASCARA(mascara, lpad(digitos, largura, '0'));
END $$;

CREATE OR REPLACE FUNCTION kalvo.FORMATA_CNPJ(texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT kalvo.FORMATA_PREENCHIDO(texto, 14, '##.###.###/####-##') $$;

CREATE OR REPLACE FUNCTION kalvo.FORMATA_CNPJ(numero numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kalvo.FORMATA_CNPJ(numero::text) $$;

CREATE OR REPLACE FUNCTION kalvo.FORMATA_CPF(texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT kalvo.FORMATA_PREENCHIDO(texto, 11, '###.###.###-##') $$;

CREATE OR REPLACE FUNCTION kalvo.FORMATA_CPF(numero numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kalvo.FORMATA_CPF(numero::text) $$;

CREATE OR REPLACE FUNCTION kalvo.FORMATA_RG_INSCRICAO(inscricao text, tipo_pessoa text, uf text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := btrim(inscricao, E' \t\r\n');
    digitos text;
    tipo text := upper(btrim(coalesce(tipo_pessoa, ''), E' \t\r\n'));
    estado text := upper(btrim(coalesce(uf, ''), E' \t\r\n'));
    rg text;
    rural boolean;
    letras integer;
    m text;
BEGIN
    IF inscricao IS NULL THEN
        RETURN NULL;
    END IF;
    IF t = '' OR upper(t) = 'ISENTO' THEN
        RETURN t;
    END IF;
    digitos := kalvo.SO_NUMERO(t);
    IF tipo <> 'J' THEN
        -- Identity cards end in a digit or in the check letter X.
        rg := translate(upper(t), '.- ', '');
        IF rg ~ '^[0-9]{8}[0-9X]$' THEN
            RETURN kalvo.APLICA_MASCARA('##.###.###-#', rg);
        END IF;
        RETURN t;
    END IF;
    rural := estado = 'SP' AND left(t, 1) IN ('P', 'p');
    letras := length(regexp_replace(t, '[^A-Za-z]', '', 'g'));
    IF letras > rural::integer THEN
        RETURN t;
    END IF;
    IF rural THEN
        IF length(digitos) = 12 THEN
            RETURN 'P-' || kalvo.APLICA_MASCARA('########.#/###', digitos);
        END IF;
        RETURN t;
    END IF;
    FOREACH m IN ARRAY CASE estado
        WHEN 'AC' THEN ARRAY['##.###.###/###-##']
        WHEN 'AL' THEN ARRAY['#########']
        WHEN 'AP' THEN ARRAY['#########']
        WHEN 'AM' THEN ARRAY['##.###.###-#']
        WHEN 'BA' THEN ARRAY['######-##', '#######-##']
        WHEN 'CE' THEN ARRAY['########-#']
        WHEN 'DF' THEN ARRAY['##.######.###-##']
        WHEN 'ES' THEN ARRAY['########-#']
        WHEN 'GO' THEN ARRAY['##.###.###-#']
        WHEN 'MA' THEN ARRAY['########-#']
        WHEN 'MT' THEN ARRAY['##########-#']
        WHEN 'MS' THEN ARRAY['##.###.###-#']
        WHEN 'MG' THEN ARRAY['###.###.###/####']
        WHEN 'PA' THEN ARRAY['##-######-#']
        WHEN 'PB' THEN ARRAY['########-#']
        WHEN 'PR' THEN ARRAY['########-##']
        WHEN 'PE' THEN ARRAY['#######-##', '##.#.###.#######-#']
        WHEN 'PI' THEN ARRAY['########-#']
        WHEN 'RJ' THEN ARRAY['##.###.##-#']
        WHEN 'RN' THEN ARRAY['##.###.###-#', '##.#.###.###-#']
        WHEN 'RS' THEN ARRAY['###/#######']
        WHEN 'RO' THEN ARRAY['#############-#']
        WHEN 'RR' THEN ARRAY['########-#']
        WHEN 'SC' THEN ARRAY['###.###.###']
        WHEN 'SP' THEN ARRAY['###.###.###.###']
        WHEN 'SE' THEN ARRAY['########-#']
        WHEN 'TO' THEN ARRAY['########-#', '##.##.######-#']
        ELSE ARRAY[]::text[] END
    LOOP
        IF length(m) - length(replace(m, '#', '')) = length(digitos) THEN
            RETURN kalvo.APLICA_MASCARA(m, digitos);
        END IF;
    END LOOP;
    RETURN t;
END $$;

-- A number written with a decimal comma or point; null for anything else.
CREATE OR REPLACE FUNCTION kalvo_fis.SAFE_TO_NUMBER(texto text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    t text := btrim(texto, E' \t\r\n');
BEGIN
    IF t !~ '^[+-]?[0-9]*[.,]?[0-9]*$' OR t !~ '[0-9]' THEN
        RETURN NULL;
    END IF;
    RETURN replace(t, ',', '.')::double precision;
END $$;

CREATE OR REPLACE FUNCTION kalvo_fis.SAFE_TO_NUMBER(numero double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT numero $$;

-- Parts of the classification between "." that hold more than blanks.
CREATE OR REPLACE FUNCTION kalvo_fis.NIVEL(classificacao text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT NULLIF(COUNT(*), 0)::integer
    FROM unnest(string_to_array(classificacao, '.')) AS parte
    WHERE translate(parte, E' \t', '') <> '' $$;

-- The first double-quoted name after the marker ('' when none).
CREATE OR REPLACE FUNCTION kalvo.ERRO_ENTRE_ASPAS(texto text, marcador text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    p integer := position(marcador IN lower(texto));
    resto text;
    abre integer;
    fecha integer;
BEGIN
    IF p = 0 THEN
        RETURN '';
    END IF;
    resto := substr(texto, p + length(marcador));
    abre := position('"' IN resto);
    IF abre = 0 THEN
        RETURN '';
    END IF;
    resto := substr(resto, abre + 1);
    fecha := position('"' IN resto);
    IF fecha = 0 THEN
        RETURN '';
    END IF;
    RETURN left(resto, fecha - 1);
END $$;

-- The text after the marker up to the end of its line, without blanks and final dots.
CREATE OR REPLACE FUNCTION kalvo.ERRO_DEPOIS(texto text, marcador text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    p integer := position(marcador IN lower(texto));
    resto text;
BEGIN
    IF p = 0 THEN
        RETURN '';
    END IF;
    resto := split_part(split_part(substr(texto, p + length(marcador)), E'\n', 1), E'\r', 1);
    RETURN rtrim(ltrim(resto, ' '), ' .');
END $$;

CREATE OR REPLACE FUNCTION kalvo.ERRO_COM_DETALHE(frase text, detalhe text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN COALESCE(detalhe, '') = '' THEN frase || '.'
                ELSE frase || ' (' || upper(detalhe) || ').' END $$;

-- Database error texts of either backend as the user should read them.
CREATE OR REPLACE FUNCTION kalvo.MENSAGEM_ERRO(texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    l text := lower(texto);
    duplicado constant text :=
        'Já existe um registro com estes dados; verifique os valores informados';
    coluna text;
    ultimo integer;
BEGIN
    IF position('unique constraint failed' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE(duplicado, kalvo.ERRO_DEPOIS(texto, 'unique constraint failed:'));
    END IF;
    IF position('duplicate key value violates unique constraint' IN l) > 0
       OR position('primary key must be unique' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE(duplicado, kalvo.ERRO_ENTRE_ASPAS(texto, 'unique constraint'));
    END IF;
    IF position('update or delete on table' IN l) > 0
       AND position('foreign key constraint' IN l) > 0 THEN
        -- The table that depends on the row is named after the last "on table".
        ultimo := length(l) - position(reverse('on table') IN reverse(l)) - length('on table') + 2;
        RETURN kalvo.ERRO_COM_DETALHE(
            'O registro não pode ser excluído ou alterado porque existem outros registros que '
            'dependem dele', kalvo.ERRO_ENTRE_ASPAS(substr(texto, ultimo), 'on table'));
    END IF;
    IF position('insert or update on table' IN l) > 0
       AND position('foreign key constraint' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE('O registro faz referência a um cadastro que não existe',
                                      kalvo.ERRO_ENTRE_ASPAS(texto, 'foreign key constraint'));
    END IF;
    IF position('foreign key constraint failed' IN l) > 0
       OR position('foreign key mismatch' IN l) > 0 THEN
        RETURN 'O registro está vinculado a outros dados: ele faz referência a um cadastro que '
               'não existe, ou existem outros registros que dependem dele.';
    END IF;
    IF position('not null constraint failed' IN l) > 0 THEN
        coluna := kalvo.ERRO_DEPOIS(texto, 'not null constraint failed:');
        coluna := regexp_replace(coluna, '^.*\.', '');
        RETURN kalvo.ERRO_COM_DETALHE('Um campo obrigatório não foi informado', coluna);
    END IF;
    IF position('violates not-null constraint' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE('Um campo obrigatório não foi informado',
                                      kalvo.ERRO_ENTRE_ASPAS(texto, 'in column'));
    END IF;
    IF position('check constraint failed' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE('Um valor informado não é permitido',
                                      kalvo.ERRO_DEPOIS(texto, 'check constraint failed:'));
    END IF;
    IF position('violates check constraint' IN l) > 0 THEN
        RETURN kalvo.ERRO_COM_DETALHE('Um valor informado não é permitido',
                                      kalvo.ERRO_ENTRE_ASPAS(texto, 'violates check constraint'));
    END IF;
    IF l ~ '(database is locked|database table is locked|database is busy|could not obtain lock'
           '|deadlock detected|lock timeout|could not serialize access)' THEN
        RETURN 'Os dados estão sendo alterados por outro usuário. Aguarde alguns instantes e '
               'tente novamente.';
    END IF;
    IF l ~ ('(server closed the connection|terminating connection|no connection to the server'
            '|connection to server|could not connect to server|connection not open'
            '|ssl syscall error|lost synchronization with server'
            '|could not receive data from server|could not send data to server)') THEN
        RETURN 'A conexão com o banco de dados foi perdida. Verifique a rede e entre no sistema '
               'novamente.';
    END IF;
    IF position('unable to open database file' IN l) > 0
       OR position('disk i/o error' IN l) > 0 THEN
        RETURN 'Não foi possível acessar o arquivo do banco de dados. Verifique se ele está '
               'disponível e tente novamente.';
    END IF;
    RETURN texto;
END $$;
-- Data routines. PL/pgSQL resolves the tables when called, so these can be
-- created before the tables they read.

-- The session's current company (the host's setting, see PgConnection).
CREATE OR REPLACE FUNCTION kalvo.GET_EMPRESA() RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT CAST(NULLIF(current_setting('kalvo.empresa', true), '') AS bigint) $$;

-- 1 forbids the operation; an inactive user is forbidden everything; a user
-- the table does not know gives null.
CREATE OR REPLACE FUNCTION kalvo.DIREITO_USUARIO(p_coluna text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v integer;
BEGIN
    EXECUTE format('SELECT CASE WHEN ATIVO = 1 THEN COALESCE(%I, 0) ELSE 1 END FROM USUARIO '
                   'WHERE UPPER(USUARIO) = UPPER(KALVO_USUARIO())', p_coluna)
        INTO v;
    RETURN CASE WHEN v IS NULL THEN NULL WHEN v = 1 THEN 1 ELSE 0 END;
END $$;

CREATE OR REPLACE FUNCTION kalvo.GET_NO_INSERT() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT kalvo.DIREITO_USUARIO('no_insert') $$;
CREATE OR REPLACE FUNCTION kalvo.GET_NO_UPDATE() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT kalvo.DIREITO_USUARIO('no_update') $$;
CREATE OR REPLACE FUNCTION kalvo.GET_NO_DELETE() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT kalvo.DIREITO_USUARIO('no_delete') $$;

CREATE OR REPLACE FUNCTION kalvo.PERMISSAO_EMPRESA(p_empresa bigint) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_empresa IS NULL THEN
        RETURN 0;
    END IF;
    RETURN CASE WHEN EXISTS (SELECT 1 FROM EMPRESAS_PERMITIDAS
                             WHERE CODIGO_EMPRESA = p_empresa) THEN 1 ELSE 0 END;
END $$;

-- 1 when the account has sub-accounts (by parent or by classification).
CREATE OR REPLACE FUNCTION kalvo_fis.POSSUI_FILHOS(p_conta bigint) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_conta IS NULL THEN
        RETURN 0;
    END IF;
    RETURN CASE WHEN EXISTS (
        SELECT 1 FROM CONTA_CONTABIL P JOIN CONTA_CONTABIL F
          ON F.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         AND F.CODIGO_CONTA_CONTABIL <> P.CODIGO_CONTA_CONTABIL
         AND (F.SEQUENCIAL_PAI = P.CODIGO_CONTA_CONTABIL
              OR SUBSTR(F.CLASSIFICACAO, 1, LENGTH(P.CLASSIFICACAO) + 1) = P.CLASSIFICACAO || '.')
        WHERE P.CODIGO_CONTA_CONTABIL = p_conta) THEN 1 ELSE 0 END;
END $$;

-- The layout calendar row covering the date; a special situation's own row wins.
CREATE OR REPLACE FUNCTION kalvo_fis.VERSAO_LEIAUTE(p_escrituracao text, p_data date,
                                                    p_especial integer) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT VERSAO FROM VERSAO_LEIAUTE_SPED
            WHERE ESCRITURACAO = p_escrituracao AND DATA_INICIO <= p_data
              AND (DATA_FIM IS NULL OR DATA_FIM >= p_data)
              AND COALESCE(SITUACAO_ESPECIAL, 0) IN (0, p_especial)
            ORDER BY COALESCE(SITUACAO_ESPECIAL, 0) DESC, DATA_INICIO DESC
            LIMIT 1);
END $$;

CREATE OR REPLACE FUNCTION kalvo_fis.BUSCAVERSAOECD(p_data date) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT kalvo_fis.VERSAO_LEIAUTE('ECD', p_data, 0) $$;

CREATE OR REPLACE FUNCTION kalvo_fis.BUSCAVERSAOECF(p_data date, p_situacao bigint)
RETURNS text LANGUAGE sql STABLE AS $$
    SELECT kalvo_fis.VERSAO_LEIAUTE('ECF', p_data,
                                    CASE WHEN COALESCE(p_situacao, 0) > 0 THEN 1 ELSE 0 END) $$;

-- Balances. Branch key: 1 the head office (no branch or 0), branch id + 1 that
-- branch, null every branch, below 1 nothing. Numbers arrive as numeric so
-- integer and numeric columns both fit; amounts return as the C++ routines
-- give them (double, whole cents).
CREATE OR REPLACE FUNCTION kalvo_fis.SALDO_ANTES_DE(p_conta numeric, p_limite date,
                                                    p_chave numeric, p_custo numeric)
RETURNS double precision LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_conta bigint := p_conta::bigint;
    v_chave bigint := p_chave::bigint;
    v_total numeric;
BEGIN
    IF v_conta IS NULL OR p_limite IS NULL OR (v_chave IS NOT NULL AND v_chave < 1) THEN
        RETURN 0;
    END IF;
    IF p_custo IS NOT NULL THEN
        SELECT SUM(CASE WHEN I.TIPO = 'C' THEN -I.VALOR ELSE I.VALOR END) INTO v_total
          FROM ITEM_LANCAMENTO_CONTABIL I
          JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL
         WHERE I.CODIGO_CONTA_CONTABIL = v_conta AND I.CODIGO_OBJETO_CUSTO = p_custo::bigint
           AND L.DATA < p_limite
           AND (v_chave IS NULL OR (v_chave = 1 AND COALESCE(I.ID_FILIAL, 0) = 0)
                OR (v_chave > 1 AND I.ID_FILIAL = v_chave - 1));
    ELSE
        SELECT SUM(COALESCE(TOTAL_DEBITO, 0) - COALESCE(TOTAL_CREDITO, 0)) INTO v_total
          FROM SALDO_CONTA
         WHERE CODIGO_CONTA_CONTABIL = v_conta AND DATA < p_limite
           AND (v_chave IS NULL OR (v_chave = 1 AND COALESCE(ID_FILIAL, 0) = 0)
                OR (v_chave > 1 AND ID_FILIAL = v_chave - 1));
    END IF;
    RETURN round(COALESCE(v_total, 0), 2)::double precision + 0;
END $$;

-- (account, date, branch key [, cost object, null, null])
CREATE OR REPLACE FUNCTION kalvo_fis.SALDO_ANTERIOR(p_conta numeric, p_data date,
    p_chave numeric, p_custo numeric DEFAULT NULL, p_5 text DEFAULT NULL, p_6 text DEFAULT NULL)
RETURNS double precision LANGUAGE sql STABLE AS $$
    SELECT kalvo_fis.SALDO_ANTES_DE(p_conta, p_data, p_chave, p_custo) $$;

CREATE OR REPLACE FUNCTION kalvo_fis.SALDO_ATUAL(p_conta numeric, p_data date,
    p_chave numeric, p_custo numeric DEFAULT NULL, p_5 text DEFAULT NULL, p_6 text DEFAULT NULL)
RETURNS double precision LANGUAGE sql STABLE AS $$
    SELECT kalvo_fis.SALDO_ANTES_DE(p_conta, p_data + 1, p_chave, p_custo) $$;

-- The ledger balance of the accounts numbered from p_de to p_ate before the date.
CREATE OR REPLACE FUNCTION kalvo_fis.SALDO_ANTERIOR_RAZAO(p_de numeric, p_ate numeric,
    p_data date, p_chave numeric, p_empresa numeric)
RETURNS double precision LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_chave bigint := p_chave::bigint;
    v_total numeric;
BEGIN
    IF p_de IS NULL OR p_ate IS NULL OR p_data IS NULL OR p_empresa IS NULL
       OR (v_chave IS NOT NULL AND v_chave < 1) THEN
        RETURN 0;
    END IF;
    SELECT SUM(COALESCE(S.TOTAL_DEBITO, 0) - COALESCE(S.TOTAL_CREDITO, 0)) INTO v_total
      FROM CONTA_CONTABIL A
      JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL
     WHERE A.CODIGO_EMPRESA = p_empresa::bigint AND A.CONTA >= p_de::bigint
       AND A.CONTA <= p_ate::bigint AND S.DATA < p_data
       AND (v_chave IS NULL OR (v_chave = 1 AND COALESCE(S.ID_FILIAL, 0) = 0)
            OR (v_chave > 1 AND S.ID_FILIAL = v_chave - 1));
    RETURN round(COALESCE(v_total, 0), 2)::double precision + 0;
END $$;

-- The referential account mapped to the account at the date (see the C++
-- routine for the order of preference).
CREATE OR REPLACE FUNCTION kalvo_fis.PLANO_CONTABIL_REFERENCIAL(p_conta numeric, p_data date)
RETURNS bigint LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_conta bigint := p_conta::bigint;
    v_ano integer := extract(year FROM p_data)::integer;
    r bigint;
BEGIN
    IF v_conta IS NULL OR p_data IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT M.ID_PLANO_CONTAS_REFERENCIAL INTO r
      FROM CONTA_CONTABIL_REFERENCIAL M
      LEFT JOIN PLANO_CONTAS_REFERENCIAL P
        ON P.ID_PLANO_CONTAS_REFERENCIAL = M.ID_PLANO_CONTAS_REFERENCIAL
     WHERE M.CODIGO_CONTA_CONTABIL = v_conta
       AND (M.ANO_INICIO IS NULL OR M.ANO_INICIO <= v_ano)
       AND (M.ANO_FIM IS NULL OR M.ANO_FIM >= v_ano)
     ORDER BY CASE WHEN P.DATA_INICIO_VALIDADE <= p_data AND (P.DATA_FIM_VALIDADE IS NULL
                   OR P.DATA_FIM_VALIDADE >= p_data) THEN 0 ELSE 1 END,
              CASE WHEN M.ANO_FIM IS NULL THEN 1 ELSE 0 END, M.ANO_FIM,
              M.ID_PLANO_CONTAS_REFERENCIAL NULLS FIRST
     LIMIT 1;
    IF FOUND THEN
        RETURN r;
    END IF;
    -- Only an account without any mapping row falls back on its own.
    RETURN (SELECT A.ID_PLANO_CONTAS_REFERENCIAL FROM CONTA_CONTABIL A
             WHERE A.CODIGO_CONTA_CONTABIL = v_conta AND NOT EXISTS (SELECT 1
                   FROM CONTA_CONTABIL_REFERENCIAL M WHERE M.CODIGO_CONTA_CONTABIL = v_conta));
END $$;

-- Journal items of the account and its sub-accounts in the period, closing
-- entries left out.
CREATE OR REPLACE FUNCTION kalvo_fis.QUANTIDADE_METRICA_DRE(p_inicio date, p_fim date,
                                                            p_conta numeric)
RETURNS double precision LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_inicio IS NULL OR p_fim IS NULL OR p_conta IS NULL THEN
        RETURN 0;
    END IF;
    RETURN (SELECT COUNT(*) FROM CONTA_CONTABIL C
              JOIN CONTA_CONTABIL F ON F.CODIGO_EMPRESA = C.CODIGO_EMPRESA
               AND SUBSTR(F.CLASSIFICACAO, 1, LENGTH(C.CLASSIFICACAO)) = C.CLASSIFICACAO
              JOIN ITEM_LANCAMENTO_CONTABIL I ON I.CODIGO_CONTA_CONTABIL = F.CODIGO_CONTA_CONTABIL
              JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL
             WHERE C.CODIGO_CONTA_CONTABIL = p_conta::bigint AND L.DATA >= p_inicio
               AND L.DATA < p_fim + 1 AND COALESCE(L.ORIGEM, 0) <> 9);
END $$;

-- Classifications of the other side of a journal item, in byte order as SQLite
-- sorts them whatever the server's collation; '' when there is none.
CREATE OR REPLACE FUNCTION kalvo_fis.CONTRA_PARTIDA(p_lancamento numeric, p_item numeric)
RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(string_agg(c, ', ' ORDER BY c), '')
              FROM (SELECT DISTINCT btrim(A.CLASSIFICACAO, ' ') COLLATE "C" AS c
                      FROM ITEM_LANCAMENTO_CONTABIL I
                      JOIN ITEM_LANCAMENTO_CONTABIL O
                        ON O.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL
                       AND O.ID_ITEM_LANCAMENTO <> I.ID_ITEM_LANCAMENTO AND O.TIPO <> I.TIPO
                      JOIN CONTA_CONTABIL A ON A.CODIGO_CONTA_CONTABIL = O.CODIGO_CONTA_CONTABIL
                     WHERE I.ID_LANCAMENTO_CONTABIL = p_lancamento::bigint
                       AND I.ID_ITEM_LANCAMENTO = p_item::bigint) x);
END $$;
)SQL";

// The order of closing: a computation closes only when no earlier one of its
// company is open, and reopens only when no later one is closed. The windows
// check this before saving, but two sessions may check at once and both
// save; on the server the check runs again with the write, one company's
// change at a time, so the later of two crossing changes is refused.
const char* kClosingOrder = R"SQL(
-- The table is named with its schema: the trigger also fires for sessions
-- (other programs, the console) whose search_path does not list ours.
CREATE OR REPLACE FUNCTION kalvo_fis.APURACAO_CONTABIL_ORDEM() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF (NEW.DATA_FECHAMENTO IS NULL) = (OLD.DATA_FECHAMENTO IS NULL) THEN
        RETURN NEW;
    END IF;
    -- Held to the end of the transaction: the other session's change is
    -- committed (and seen by the queries below) before this one goes on.
    PERFORM pg_advisory_xact_lock(
        hashtextextended('kalvo.apuracao_contabil.' || NEW.CODIGO_EMPRESA, 0));
    IF NEW.DATA_FECHAMENTO IS NOT NULL AND EXISTS (
        SELECT 1 FROM kalvo_fis.APURACAO_CONTABIL
         WHERE CODIGO_EMPRESA = NEW.CODIGO_EMPRESA
           AND ID_APURACAO_CONTABIL <> NEW.ID_APURACAO_CONTABIL
           AND DATA_FINAL < NEW.DATA_INICIAL AND DATA_FECHAMENTO IS NULL) THEN
        RAISE EXCEPTION
            'Operação não permitida! Existem períodos de apuração anterior ao atual em aberto.';
    END IF;
    IF NEW.DATA_FECHAMENTO IS NULL AND EXISTS (
        SELECT 1 FROM kalvo_fis.APURACAO_CONTABIL
         WHERE CODIGO_EMPRESA = NEW.CODIGO_EMPRESA
           AND ID_APURACAO_CONTABIL <> NEW.ID_APURACAO_CONTABIL
           AND DATA_INICIAL > NEW.DATA_FINAL AND DATA_FECHAMENTO IS NOT NULL) THEN
        RAISE EXCEPTION
            'Operação não permitida! Existem períodos de apuração posterior ao atual já fechados.';
    END IF;
    RETURN NEW;
END $$;

DO $$
BEGIN
    IF to_regclass('kalvo_fis.apuracao_contabil') IS NOT NULL THEN
        CREATE OR REPLACE TRIGGER APURACAO_CONTABIL_ORDEM
            BEFORE UPDATE OF DATA_FECHAMENTO ON kalvo_fis.APURACAO_CONTABIL
            FOR EACH ROW EXECUTE FUNCTION kalvo_fis.APURACAO_CONTABIL_ORDEM();
    END IF;
END $$;
)SQL";

}  // namespace

// Can be run again on a server that already has the functions, since the scripts use CREATE OR
// REPLACE. PostgreSQL refuses such a replacement when the return type or the name of an input
// parameter changes, so that kind of edit needs a DROP first. A changed argument type does not
// replace anything: it adds an overload beside the old function, as the text and numeric forms of
// SO_NUMERO stand side by side. Function bodies hold semicolons between their $$ marks, so a
// script must not be cut at each semicolon on its way to the server.
void createPgFunctions(Connection& connection) {
    // Inside this script a LANGUAGE sql function must come after the functions it calls, because
    // PostgreSQL normally checks its body on creation; PL/pgSQL bodies look names up when they
    // run. STRICT functions give null for any null argument without running, while
    // FORMATA_RG_INSCRICAO leaves STRICT out so that a null type or state counts as blank.
    // Balances compare with a strict "before": SALDO_ATUAL passes the date plus 1 so that the day
    // itself counts. Branch key 4 reads branch 3, and key 1 reads rows whose branch is null or 0.
    // MENSAGEM_ERRO takes the first test that matches and returns an unmatched text unchanged.
    connection.executeScript(kFunctions);
    // The trigger is attached only if kalvo_fis.apuracao_contabil exists at this moment; when the
    // table is created later, this has to run again before the order is enforced. It acts only
    // when DATA_FECHAMENTO goes from null to a date or back, so changing one closing date to
    // another passes. With January open, closing February raises the exception; with February
    // closed, reopening January does. The advisory lock is taken before the EXISTS queries because
    // a check made first could miss the other session's uncommitted change. Its key contains the
    // company, so the lock is meant to hold back changes of the same company.
    connection.executeScript(kClosingOrder);
}

}  // namespace hostdb
