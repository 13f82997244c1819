-- Parameter database of the option-parameter report (SQLite).
-- The program builds ComParam.mdb from this text beside it when the database
-- file is missing. One table per protocol family: OTHER_F (1,024-byte channel
-- images), DDX_F (X.25) and X25A_F (four-channel X.25). Kouban, ParamName,
-- ParamName2 and Offset are read only; MCUA and Ch1 to Ch4 are rewritten by
-- every report.
--
-- The rows below are neutral placeholders: one row per offset of the image,
-- named by its offset. The item numbers and names of the real option
-- parameters replace them when they are known.

CREATE TABLE OTHER_F (
  Kouban     INTEGER,
  ParamName  TEXT NOT NULL DEFAULT '',
  ParamName2 TEXT NOT NULL DEFAULT '',
  Offset     TEXT NOT NULL PRIMARY KEY,
  MCUA       TEXT NOT NULL DEFAULT '  ',
  Ch1        TEXT NOT NULL DEFAULT '  ',
  Ch2        TEXT NOT NULL DEFAULT '  ',
  Ch3        TEXT NOT NULL DEFAULT '  ',
  Ch4        TEXT NOT NULL DEFAULT '  '
);
CREATE TABLE DDX_F (
  Kouban     INTEGER,
  ParamName  TEXT NOT NULL DEFAULT '',
  ParamName2 TEXT NOT NULL DEFAULT '',
  Offset     TEXT NOT NULL PRIMARY KEY,
  MCUA       TEXT NOT NULL DEFAULT '  ',
  Ch1        TEXT NOT NULL DEFAULT '  ',
  Ch2        TEXT NOT NULL DEFAULT '  ',
  Ch3        TEXT NOT NULL DEFAULT '  ',
  Ch4        TEXT NOT NULL DEFAULT '  '
);
CREATE TABLE X25A_F (
  Kouban     INTEGER,
  ParamName  TEXT NOT NULL DEFAULT '',
  ParamName2 TEXT NOT NULL DEFAULT '',
  Offset     TEXT NOT NULL PRIMARY KEY,
  MCUA       TEXT NOT NULL DEFAULT '  ',
  Ch1        TEXT NOT NULL DEFAULT '  ',
  Ch2        TEXT NOT NULL DEFAULT '  ',
  Ch3        TEXT NOT NULL DEFAULT '  ',
  Ch4        TEXT NOT NULL DEFAULT '  '
);

WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1023)
INSERT INTO OTHER_F (Kouban, ParamName, ParamName2, Offset)
  SELECT i + 1, 'パラメータ ' || printf('%04X', i), '', printf('%04X', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4095)
INSERT INTO DDX_F (Kouban, ParamName, ParamName2, Offset)
  SELECT i + 1, 'パラメータ ' || printf('%04X', i), '', printf('%04X', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4095)
INSERT INTO X25A_F (Kouban, ParamName, ParamName2, Offset)
  SELECT i + 1, 'パラメータ ' || printf('%04X', i), '', printf('%04X', i) FROM n;
