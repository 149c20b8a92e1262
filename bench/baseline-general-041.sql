-- Step 1 and Step 3 of the general procedure for code 041 (formula set B, semester B of BSC), as
-- `promote-run --print-sql` shows them, written out for the sqlite3 shell the way the embedded engine
-- runs them: divisions through sqlsrv_div (SQL Server's division rules), ROUND from the engine's
-- extension, ISNULL as IFNULL, + on texts as ||, select-into as CREATE TABLE .. AS.
-- run.sh fills in @EXTENSION@, @FROM@ and @TO@ and runs it in a copy of the sample's folder taken
-- before the program ran, so both start from the same data.
.bail on
.load @EXTENSION@
ATTACH 'PREV.sqlite' AS PREV;
DROP TABLE IF EXISTS tmppromot;
DROP TABLE IF EXISTS tmppromot2;
DROP TABLE IF EXISTS TMPTABABS;
.timer on
.print label percentages tmppromot
CREATE TABLE tmppromot AS
SELECT 'BSC' AS fdegree, M.fexamno, M.fregno, R.fcollcode, SUM(SB.fsmaxmarks) AS fmaxmarks,
       SUM(M.fmarks + IFNULL(M.fgracemark, 0)) AS fmarks
FROM PREV.marksA M
INNER JOIN subject SB ON SB.fdegree = M.fdegree AND SB.fexamno = M.fexamno
                     AND M.fsubcode = SB.fsubcode || SB.fssubcode
INNER JOIN PREV.resultA R ON R.fdegree = M.fdegree AND R.fexamno = M.fexamno AND R.fregno = M.fregno
WHERE R.factive = 'T' AND R.fresult IS NOT NULL AND R.fresult <> '' AND R.fresult <> 'W'
  AND M.fexamno = 'A' AND M.fregno BETWEEN '@FROM@' AND '@TO@'
  AND M.fregno IN (SELECT C.fregno FROM resultB C
                   WHERE C.fdegree = 'BSC' AND C.fexamno = 'B' AND C.fregno BETWEEN '@FROM@' AND '@TO@')
  AND IFNULL(M.fpassmth, '') <> 'SUB-EX'
GROUP BY M.fexamno, M.fregno, R.fcollcode;
.print label percentage columns
ALTER TABLE tmppromot ADD COLUMN fpercent REAL;
ALTER TABLE tmppromot ADD COLUMN f50per REAL;
ALTER TABLE tmppromot ADD COLUMN fdeleted TEXT;
UPDATE tmppromot SET fpercent = ROUND(sqlsrv_div(fmarks * 100, fmaxmarks), 2);
UPDATE tmppromot SET f50per = ROUND(sqlsrv_div(fpercent, 2), 0);
.print label IA marks TMPTABABS
CREATE TABLE TMPTABABS AS
SELECT T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED
FROM TABULATE T
WHERE T.FDEGREE = 'BSC' AND T.FEXAMNO = 'B' AND T.FREGNO BETWEEN '@FROM@' AND '@TO@'
  AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1
  AND EXISTS (SELECT * FROM subject S
              WHERE S.FDEGREE = T.FDEGREE AND S.FEXAMNO = T.FEXAMNO
                AND S.FSUBCODE || S.FSSUBCODE = T.FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T')
UNION
SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F'
FROM absent A
WHERE A.FABSTYPE = 'A' AND A.FDEGREE = 'BSC' AND A.FEXAMNO = 'B' AND A.FREGNO BETWEEN '@FROM@' AND '@TO@'
  AND EXISTS (SELECT * FROM subject S
              WHERE S.FDEGREE = A.FDEGREE AND S.FEXAMNO = A.FEXAMNO
                AND S.FSUBCODE || S.FSSUBCODE = A.FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T');
.print label result table tmppromot2
CREATE TABLE tmppromot2 AS
SELECT M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE AS FSUBCODE, P1.FCOLLCODE,
       M1.FREGNO AS FREGCODE, 'C' AS FMETYPE, S2.FQPCODE, P1.FMAXMARKS, P1.FMARKS AS FTOTMARKS,
       P1.FPERCENT AS FPERCENT2, P1.FPERCENT AS FPERCENT, P1.F50PER AS F50PER,
       SUM(S1.FSMAXMARKS) AS FIAMAX,
       SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) AS FIAMARKS,
       ROUND(sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100,
                        SUM(S1.FSMAXMARKS)), 2) AS FIAPER,
       ROUND(sqlsrv_div(sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100,
                                   SUM(S1.FSMAXMARKS)), 2), 0) AS FIA50PER,
       P1.F50PER + ROUND(sqlsrv_div(sqlsrv_div(SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100,
                                               SUM(S1.FSMAXMARKS)), 2), 0) AS F100MARKS,
       ROUND(sqlsrv_div((P1.F50PER + ROUND(sqlsrv_div(sqlsrv_div(
                 SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100,
                 SUM(S1.FSMAXMARKS)), 2), 0)) * S2.FMAXMARKS, 100), 0) AS FACTMARKS,
       ROUND(sqlsrv_div(ROUND(sqlsrv_div((P1.F50PER + ROUND(sqlsrv_div(sqlsrv_div(
                 SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END) * 100,
                 SUM(S1.FSMAXMARKS)), 2), 0)) * S2.FMAXMARKS, 100), 0) * S2.FSMAXMARKS,
                        S2.FMAXMARKS), 0) AS FUNIVMARKS,
       'F' AS FDELETED
FROM TMPTABABS M1, subject S1, subject S2, tmppromot P1
WHERE S1.FDEGREE = M1.FDEGREE AND S1.FEXAMNO = M1.FEXAMNO AND M1.FSUBCODE = S1.FSUBCODE || S1.FSSUBCODE
  AND P1.FDEGREE = M1.FDEGREE AND P1.FREGNO = M1.FREGNO
  AND S2.FDEGREE = M1.FDEGREE AND S2.FEXAMNO = M1.FEXAMNO AND S1.FSUBCODE = S2.FSUBCODE
  AND IFNULL(S2.FINTASS, '') <> 'T' AND S1.FINTASS = 'T' AND S1.FRETAIN = 'T'
  AND M1.FDEGREE = 'BSC' AND M1.FEXAMNO = 'B' AND M1.FREGNO BETWEEN '@FROM@' AND '@TO@'
GROUP BY M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE, P1.FCOLLCODE, M1.FREGNO,
         S2.FQPCODE, S2.FSMAXMARKS, P1.FMAXMARKS, P1.FMARKS, P1.FPERCENT, P1.F50PER, S2.FTHEORY,
         S2.FMAXMARKS, S2.FSMAXMARKS, S2.FVALMAX
ORDER BY M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, S2.FSUBCODE || S2.FSSUBCODE;
.print label Step 3 rows already marked
UPDATE tmppromot2 SET FDELETED = 'X'
WHERE EXISTS (SELECT * FROM TABULATE T1
              WHERE T1.FDEGREE = tmppromot2.FDEGREE AND T1.FEXAMNO = tmppromot2.FEXAMNO
                AND T1.FREGNO = tmppromot2.FREGNO AND T1.FSUBCODE = tmppromot2.FSUBCODE
                AND T1.FDEGREE = 'BSC' AND T1.FEXAMNO = 'B' AND T1.FREGNO BETWEEN '@FROM@' AND '@TO@'
                AND T1.FREGNO IS NOT NULL AND T1.FREGNO <> '' AND T1.FSUBCODE IS NOT NULL
                AND T1.FSUBCODE <> '' AND IFNULL(T1.FMARKS11, -1) > -1);
