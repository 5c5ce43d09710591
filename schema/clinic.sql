-- The clinic database as the clinic product keeps it on PostgreSQL.
-- Runs with search_path set to the target schema first (dba for the clinic;
-- tests load it into schemas of their own). Unquoted names fold to lower
-- case, so the programs' upper-case names match.

-- Tables of the clinic product ------------------------------------------------

CREATE TABLE PCINFO (
  PCID    varchar(20) NOT NULL,
  IPADDR  varchar(40),
  JINRYO  integer DEFAULT 0,
  PRIMARY KEY (PCID)
);

CREATE TABLE FOPTION (
  SETUPROOM  varchar(20) NOT NULL,
  SETUPUSER  varchar(20) NOT NULL,
  SETUPSECT  varchar(60) NOT NULL,
  SETUPVALUE varchar(255)
);
CREATE INDEX FOPTION_KEY ON FOPTION (SETUPROOM, SETUPUSER, SETUPSECT);

CREATE TABLE USERINFO (
  UNAME   varchar(30) NOT NULL,
  DOCTOR  integer DEFAULT 0
);

CREATE TABLE DISEAPLAYFILE (
  PLAYID    integer NOT NULL,
  FILEID    integer NOT NULL,
  FILENAME  varchar(255),
  MIN       integer DEFAULT 0,
  SEC       integer DEFAULT 0,
  PRIMARY KEY (FILEID)
);

CREATE TABLE QUERYLOG (
  QUERYID    serial PRIMARY KEY,
  QUERYTEXT  text
);

-- One reception table pair per year (ROUTEO2026, ROUTEOETC2026, ...).
CREATE FUNCTION CREATE_ROUTE_TABLES(y integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('CREATE TABLE IF NOT EXISTS ROUTEO%s (
      ROUTEID   integer NOT NULL PRIMARY KEY,
      CNO       integer,
      PATIENT   varchar(30),
      JSDATE    date,
      JSTIME    timestamp,
      PROGID    integer,
      DESTID    varchar(20),
      DESTSTAT  integer,
      WAITSECT  integer)', y);
  EXECUTE format('CREATE INDEX IF NOT EXISTS ROUTEO%s_DAY ON ROUTEO%s (JSDATE, DESTID)', y, y);
  EXECUTE format('CREATE TABLE IF NOT EXISTS ROUTEOETC%s (
      ROUTEID   integer NOT NULL PRIMARY KEY,
      USERWAIT  integer)', y);
END $$;

SELECT CREATE_ROUTE_TABLES(extract(year FROM CURRENT_DATE)::integer - 1);
SELECT CREATE_ROUTE_TABLES(extract(year FROM CURRENT_DATE)::integer);

-- Compatibility objects the statements rely on -------------------------------

CREATE FUNCTION YEARS(d date) RETURNS integer LANGUAGE sql IMMUTABLE
  AS 'SELECT extract(year FROM d)::integer';

-- The table catalogue of the schema in use, with upper-case names.
CREATE VIEW SYSTABLE AS
  SELECT upper(table_name::text)::varchar(128) AS TABLE_NAME
  FROM information_schema.tables
  WHERE table_schema = current_schema();

-- Tables of the panel system ---------------------------------------------------

CREATE TABLE WQOPTION (
  SETUPROOM  varchar(20) NOT NULL,
  SETUPUSER  varchar(20) NOT NULL,
  SETUPSECT  varchar(60) NOT NULL,
  SETUPVALUE varchar(255)
);
CREATE INDEX WQOPTION_KEY ON WQOPTION (SETUPUSER, SETUPSECT);

CREATE TABLE WQSCHMAIN (
  PCKEY     varchar(20) NOT NULL,
  WQSMID    integer NOT NULL,
  WQSMNAME  varchar(60),
  WQSMUSE   integer DEFAULT 0,
  PRIMARY KEY (PCKEY, WQSMID)
);

CREATE TABLE WQSCHSUB (
  PCKEY    varchar(20) NOT NULL,
  WQSMID   integer NOT NULL,
  WQSSSEQ  integer NOT NULL,
  WQSSNAME varchar(255),
  WQSSMODE varchar(20),
  WQSSCHA  integer DEFAULT 0,
  WQSSMIN  integer DEFAULT 0,
  WQSSSEC  integer DEFAULT 0,
  PRIMARY KEY (PCKEY, WQSMID, WQSSSEQ)
);

CREATE TABLE WQLIBMAIN (
  PCKEY     varchar(20) NOT NULL,
  WQLMID    integer NOT NULL,
  WQLMNAME  varchar(60),
  PRIMARY KEY (PCKEY, WQLMID)
);

CREATE TABLE WQLIBSUB (
  PCKEY     varchar(20) NOT NULL,
  WQLMID    integer NOT NULL,
  WQLSSEQ   integer NOT NULL,
  WQLSID    serial,
  WQLSNAME  varchar(255),
  WQLSPATH  varchar(255),
  WQLSMIN   integer DEFAULT 0,
  WQLSSEC   integer DEFAULT 0,
  PRIMARY KEY (PCKEY, WQLMID, WQLSSEQ)
);

CREATE TABLE WQMULTICODE (
  WQCODECID  integer NOT NULL,
  WQCODEMID  integer NOT NULL,
  WQCODESID  integer NOT NULL,
  WQCODENAME varchar(60),
  WQVISIBLE  integer DEFAULT 1,
  PRIMARY KEY (WQCODECID, WQCODEMID, WQCODESID)
);
