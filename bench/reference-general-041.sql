-- The general procedure's statements for code 041 as the program ran them before its statements
-- were rewritten for speed: a trace of a whole run (promote-run --trace-sql) on a sample written by
-- promote-sample, kept unchanged as the reference the bench times the program against. bench/run.sh
-- puts the data folder, the extension and the register range in place of @DATA@, @EXTENSION@,
-- @FROM@ and @TO@, and replays it with the sqlite3 shell on a copy of the sample.
.open '@DATA@/EXAM.sqlite'
.load @EXTENSION@
.open '@DATA@/CURR.sqlite'
.load @EXTENSION@
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
SELECT count(*) FROM main.sqlite_master WHERE name = 'sqlite_stat1';
SELECT DISTINCT i.tbl_name FROM main.sqlite_master i WHERE i.type = 'index' AND i.tbl_name NOT IN (SELECT tbl FROM main.sqlite_stat1);
PRAGMA analysis_limit=1000;
ANALYZE main."credits";
ANALYZE main."error";
ANALYZE main."resultA";
ANALYZE main."marksA";
ANALYZE main."resultC";
ANALYZE main."marksC";
ANALYZE main."resultD";
ANALYZE main."marksD";
ANALYZE main."resultE";
ANALYZE main."marksE";
ANALYZE main."resultF";
ANALYZE main."marksF";
ANALYZE main."resultG";
ANALYZE main."marksG";
ANALYZE main."resultH";
ANALYZE main."marksH";
ANALYZE main."resultI";
ANALYZE main."marksI";
ANALYZE main."resultJ";
ANALYZE main."marksJ";
SELECT fnoval FROM main."degree" WHERE fdegree = 'BSC' AND fexamno = 'B';
DROP TABLE IF EXISTS main."tmppromot";
DROP TABLE IF EXISTS main."tmppromot2";
ATTACH DATABASE '@DATA@/PREV.sqlite' AS "PREV";
PRAGMA "PREV".journal_mode=WAL;
PRAGMA "PREV".synchronous=NORMAL;
SELECT count(*) FROM "PREV".sqlite_master WHERE name = 'sqlite_stat1';
SELECT DISTINCT i.tbl_name FROM "PREV".sqlite_master i WHERE i.type = 'index' AND i.tbl_name NOT IN (SELECT tbl FROM "PREV".sqlite_stat1);
PRAGMA analysis_limit=1000;
ANALYZE "PREV"."TABULATE";
ANALYZE "PREV"."absent";
ANALYZE "PREV"."error";
ANALYZE "PREV"."resultB";
ANALYZE "PREV"."marksB";
ANALYZE "PREV"."resultC";
ANALYZE "PREV"."marksC";
ANALYZE "PREV"."resultD";
ANALYZE "PREV"."marksD";
ANALYZE "PREV"."resultE";
ANALYZE "PREV"."marksE";
ANALYZE "PREV"."resultF";
ANALYZE "PREV"."marksF";
ANALYZE "PREV"."resultG";
ANALYZE "PREV"."marksG";
ANALYZE "PREV"."resultH";
ANALYZE "PREV"."marksH";
ANALYZE "PREV"."resultI";
ANALYZE "PREV"."marksI";
ANALYZE "PREV"."resultJ";
ANALYZE "PREV"."marksJ";
CREATE TABLE main."tmppromot" AS SELECT 'BSC' AS fdegree, M.fexamno, M.fregno, R.fcollcode, SUM(SB.fsmaxmarks) AS fmaxmarks, SUM(M.fmarks + ifnull(M.fgracemark, 0)) AS fmarks FROM "PREV"."marksA" M INNER JOIN main."subject" SB ON SB.fdegree = M.fdegree AND SB.fexamno = M.fexamno AND M.fsubcode = SB.fsubcode || SB.fssubcode INNER JOIN "PREV"."resultA" R ON R.fdegree = M.fdegree AND R.fexamno = M.fexamno AND R.fregno = M.fregno WHERE R.factive = 'T' AND R.fresult IS NOT NULL AND R.fresult <> '' AND R.fresult <> 'W' AND M.fexamno = 'A' AND M.fregno BETWEEN '@FROM@' AND '@TO@' AND M.fregno IN (SELECT C.fregno FROM main."resultB" C WHERE C.fdegree = 'BSC' AND C.fexamno = 'B' AND C.fregno BETWEEN '@FROM@' AND '@TO@') AND ifnull(M.fpassmth, '') <> 'SUB-EX' GROUP BY M.fexamno, M.fregno, R.fcollcode;
ALTER TABLE main."tmppromot" ADD COLUMN fpercent REAL;
ALTER TABLE main."tmppromot" ADD COLUMN f50per REAL;
ALTER TABLE main."tmppromot" ADD COLUMN fdeleted TEXT;
UPDATE main."tmppromot" SET fpercent = ROUND(sqlsrv_div(fmarks * 100, fmaxmarks), 2);
UPDATE main."tmppromot" SET f50per = ROUND(sqlsrv_div(fpercent, 2), 0);
DROP TABLE IF EXISTS main."TMPTABABS";
CREATE TABLE main."TMPTABABS" AS SELECT T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED FROM main."TABULATE" T WHERE T.FDEGREE = 'BSC' AND T.FEXAMNO = 'B' AND T.FREGNO BETWEEN '@FROM@' AND '@TO@' AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1 AND EXISTS (SELECT * FROM main."subject" S WHERE S.FDEGREE = T.FDEGREE AND S.FEXAMNO = T.FEXAMNO AND S.FSUBCODE || S.FSSUBCODE = T.FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T') UNION SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F' FROM main."absent" A WHERE A.FABSTYPE = 'A' AND A.FDEGREE = 'BSC' AND A.FEXAMNO = 'B' AND A.FREGNO BETWEEN '@FROM@' AND '@TO@' AND EXISTS (SELECT * FROM main."subject" S WHERE S.FDEGREE = A.FDEGREE AND S.FEXAMNO = A.FEXAMNO AND S.FSUBCODE || S.FSSUBCODE = A.FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T');
CREATE TABLE main."tmppromot2" AS SELECT M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE AS FSUBCODE, P1.FCOLLCODE, M1.FREGNO AS FREGCODE, 'C' AS FMETYPE, S2.FQPCODE, P1.FMAXMARKS, P1.FMARKS AS FTOTMARKS, P1.FPERCENT AS FPERCENT2, P1.FPERCENT AS FPERCENT, P1.F50PER AS F50PER, SUM(S1.FSMAXMARKS) AS FIAMAX, SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) AS FIAMARKS, ROUND((sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100, SUM(S1.FSMAXMARKS))), 2) AS FIAPER, (ROUND(sqlsrv_div((sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100, SUM(S1.FSMAXMARKS))), 2), 0)) AS FIA50PER, P1.F50PER + ROUND(sqlsrv_div((sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100, SUM(S1.FSMAXMARKS))), 2), 0) AS F100MARKS, ROUND(sqlsrv_div((P1.F50PER + (ROUND(sqlsrv_div((sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100, SUM(S1.FSMAXMARKS))), 2), 0))) * S2.FMAXMARKS, 100), 0) AS FACTMARKS, ROUND(sqlsrv_div((ROUND(sqlsrv_div((P1.F50PER + (ROUND(sqlsrv_div((sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100, SUM(S1.FSMAXMARKS))), 2), 0))) * S2.FMAXMARKS, 100), 0)) * S2.FSMAXMARKS, S2.FMAXMARKS), 0) AS FUNIVMARKS, 'F' AS FDELETED FROM main."TMPTABABS" M1, main."subject" S1, main."subject" S2, main."tmppromot" P1 WHERE S1.FDEGREE = M1.FDEGREE AND S1.FEXAMNO = M1.FEXAMNO AND M1.FSUBCODE = S1.FSUBCODE || S1.FSSUBCODE AND P1.FDEGREE = M1.FDEGREE AND P1.FREGNO = M1.FREGNO AND S2.FDEGREE = M1.FDEGREE AND S2.FEXAMNO = M1.FEXAMNO AND S1.FSUBCODE = S2.FSUBCODE AND ifnull(S2.FINTASS, '') <> 'T' AND S1.FINTASS = 'T' AND S1.FRETAIN = 'T' AND M1.FDEGREE = 'BSC' AND M1.FEXAMNO = 'B' AND M1.FREGNO BETWEEN '@FROM@' AND '@TO@' GROUP BY M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE, P1.FCOLLCODE, M1.FREGNO, S2.FQPCODE, S2.FSMAXMARKS, P1.FMAXMARKS, P1.FMARKS, P1.FPERCENT, P1.F50PER, S2.FTHEORY, S2.FMAXMARKS, S2.FSMAXMARKS, S2.FVALMAX ORDER BY M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE;
SELECT count(*) AS n FROM main."tmppromot2";
UPDATE main."tmppromot2" SET FDELETED = 'X' WHERE EXISTS (SELECT * FROM main."TABULATE" T1 WHERE T1.FDEGREE = main."tmppromot2".FDEGREE AND T1.FEXAMNO = main."tmppromot2".FEXAMNO AND T1.FREGNO = main."tmppromot2".FREGNO AND T1.FSUBCODE = main."tmppromot2".FSUBCODE AND T1.FDEGREE = 'BSC' AND T1.FEXAMNO = 'B' AND T1.FREGNO BETWEEN '@FROM@' AND '@TO@' AND T1.FREGNO IS NOT NULL AND T1.FREGNO <> '' AND T1.FSUBCODE IS NOT NULL AND T1.FSUBCODE <> '' AND ifnull(T1.FMARKS11, -1) > -1);
INSERT INTO main."TABULATE" (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMETYPE, FENTORD, FQPCODE, FMARKS11, FMARKS12, FMARKS21, FMARKS22) SELECT DISTINCT fdegree, fexamno, fregno, fsubcode, fcollcode, fregcode, fmetype, 2212, fqpcode, funivmarks, funivmarks, funivmarks, funivmarks FROM main."tmppromot2" WHERE ifnull(fdeleted, '') <> 'X';
