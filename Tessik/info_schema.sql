-- The shipped settings database info.mdb: every table with its field types, and each
-- settings table's one record holding the values of the settings dialogs' default buttons.
-- Field types: BOOLEAN, BYTE, SMALLINT (16-bit), INTEGER (32-bit), DOUBLE, TEXT(n) (at most
-- n characters), LONGTEXT. Texts compare without regard to case.

-- General settings.
CREATE TABLE st1 (
    tg INTEGER, ms INTEGER, hd INTEGER, cp DOUBLE,
    cd BOOLEAN, rm1 BOOLEAN, au BOOLEAN);
INSERT INTO st1 (tg, ms, hd, cp, cd, rm1, au) VALUES (6, 20, 0, 0.02, 1, 0, 0);

-- Code settings.
CREATE TABLE st2 (
    dir TEXT(255) COLLATE NOCASE, mr DOUBLE, mrf DOUBLE, dp DOUBLE, de DOUBLE, f INTEGER,
    od TEXT(50) COLLATE NOCASE, "0" BOOLEAN, p BOOLEAN, tmp BOOLEAN);
INSERT INTO st2 (dir, mr, mrf, dp, de, f, od, "0", p, tmp)
    VALUES ('', 1000, 10000, 0.001, 6, 0, 'N%5d:', 0, 0, 0);

-- Right-click quick menu.
CREATE TABLE st3 (rm BOOLEAN, mnu TEXT(255) COLLATE NOCASE);
INSERT INTO st3 (rm, mnu) VALUES (1, 'BCDAEAIFAGAH');

-- Print settings: scale, contents, margins, other.
CREATE TABLE pn1 (z DOUBLE, h DOUBLE, sh BOOLEAN, a BOOLEAN, f BOOLEAN);
INSERT INTO pn1 (z, h, sh, a, f) VALUES (1, 100, 0, 0, 1);

CREATE TABLE pn2 (
    d BOOLEAN, t BOOLEAN, c BOOLEAN, m BOOLEAN,
    r BOOLEAN, p BOOLEAN, l BOOLEAN, i BOOLEAN);
INSERT INTO pn2 (d, t, c, m, r, p, l, i) VALUES (1, 1, 1, 1, 0, 0, 0, 0);

CREATE TABLE pn3 (ll INTEGER, rr INTEGER, tt INTEGER, bb INTEGER);
INSERT INTO pn3 (ll, rr, tt, bb) VALUES (10, 10, 10, 10);

CREATE TABLE pn4 (lw SMALLINT, fs SMALLINT, b BOOLEAN);
INSERT INTO pn4 (lw, fs, b) VALUES (1, 12, 0);

-- ISO code settings: arc centre mode (0 the centre itself, 1 the centre from the start point,
-- 2 the start point from the centre), numbered wire lines, incremental coordinates, coordinates in
-- millimetres (else micrometres); then the texts: start line (x, y), G01 (x, y), G02 and G03
-- (x, y, i, j), pause, end, multi-cut record (nine packed values), date header (year, month,
-- day, hour, minute, second), the markers before and after a jump line's pauses, and what
-- replaces "G01" on a jump line.
CREATE TABLE iso (
    cm BYTE, nw BOOLEAN, inc BOOLEAN, fl BOOLEAN,
    sl TEXT(50) COLLATE NOCASE, g1 TEXT(50) COLLATE NOCASE, g2 TEXT(50) COLLATE NOCASE,
    g3 TEXT(50) COLLATE NOCASE, ps TEXT(50) COLLATE NOCASE, ed TEXT(50) COLLATE NOCASE,
    rf TEXT(50) COLLATE NOCASE, dh TEXT(50) COLLATE NOCASE, m1 TEXT(50) COLLATE NOCASE,
    m2 TEXT(50) COLLATE NOCASE, jl TEXT(50) COLLATE NOCASE);
INSERT INTO iso (cm, nw, inc, fl, sl, g1, g2, g3, ps, ed, rf, dh, m1, m2, jl)
    VALUES (0, 0, 0, 1, 'G92 X%lf Y%lf', 'G01 X%lf Y%lf', 'G02 X%lf Y%lf I%lf J%lf',
            'G03 X%lf Y%lf I%lf J%lf', 'M00', 'M02', '(R%d)',
            '(%04d-%02d-%02d %02d:%02d:%02d)', '', '', 'G00');

-- External tools, one record per tool in menu order.
CREATE TABLE tool (
    n TEXT(255) COLLATE NOCASE, c LONGTEXT COLLATE NOCASE,
    p LONGTEXT COLLATE NOCASE, d LONGTEXT COLLATE NOCASE);

-- Link presets of the link program, one record per preset, keyed by name.
CREATE TABLE vostel (
    name TEXT(50) COLLATE NOCASE,
    pause2 TEXT(19) COLLATE NOCASE, stop2 TEXT(19) COLLATE NOCASE,
    type BYTE, date BYTE, "0" BYTE, "true" BYTE, mode BYTE, answer BYTE,
    line INTEGER, pause INTEGER, stop INTEGER, fill INTEGER, count INTEGER,
    width INTEGER, space INTEGER, an INTEGER, cn INTEGER, timeout INTEGER,
    idle INTEGER, d INTEGER);
INSERT INTO vostel (name, pause2, stop2, type, date, "0", "true", mode, answer,
                    line, pause, stop, fill, count, width, space, an, cn, timeout, idle, d)
VALUES ('标准应答(慢)', '', '', 0, 1, 0, 0, 0, 1, 64, 0, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0),
       ('标准同步', '', '', 1, 1, 0, 0, 0, 0, 32, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0),
       ('串口通讯', '', '', 2, 2, 0, 0, 0, 0, 8, 0, 0, 3, 0, 0, 0, 0, 0, 9600, 0, 0);
