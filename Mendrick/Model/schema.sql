-- The bug tracker's database: the tables the bug model reads and writes.
-- Load it into an empty database with: psql -v ON_ERROR_STOP=1 -f schema.sql
--
-- Object identifiers (OID columns and every OID_* reference) are byte
-- strings (bytea), compared by value. Every table has its OID and the dates
-- its row was added and last modified. Texts of at most 255 characters are
-- varchar, so that nothing comes back padded.

BEGIN;

CREATE TABLE VERSION (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz NOT NULL DEFAULT now(),
    DATE_LAST_MODIFIED  timestamptz NOT NULL DEFAULT now(),
    BUNDLE_IDENTIFIER   varchar(255) NOT NULL,
    SCHEMA_VERSION      integer NOT NULL,
    IS_TEST_DATA        boolean NOT NULL DEFAULT false,
    MIN_APP_VERSION     varchar(64),
    MAX_APP_VERSION     varchar(64)
);

CREATE TABLE USER_ (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    FULL_NAME           varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    EMAIL_ADDRESS       varchar(255),
    LOGIN_NAME          varchar(255)
);

CREATE TABLE PROJECT (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    OID_CURRENT_RELEASE bytea,
    SUMMARY             varchar(255),
    OID_LEAD            bytea,
    OID_PRODUCT_MANAGER bytea,
    IS_READONLY         boolean NOT NULL DEFAULT false
);

-- Bug releases and milestones; a milestone's NAME begins with "TARGET: ".
CREATE TABLE RELEASE (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    OID_PROJECT         bytea,
    AVAILABLE_DATE      timestamptz,
    SHOULD_HIGHLIGHT    boolean NOT NULL DEFAULT false
);

-- Areas of a project.
CREATE TABLE MODULE (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    OID_PROJECT         bytea
);

CREATE TABLE STATUS (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    ORDINAL             integer NOT NULL DEFAULT 0
);
CREATE TABLE PRIORITY (LIKE STATUS INCLUDING ALL);
CREATE TABLE SEVERITY (LIKE STATUS INCLUDING ALL);

-- SEARCH_TERMS: the search-terms dictionary as an OpenStep property list.
CREATE TABLE STATISTIC_TYPE (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    IS_ACTIVE           boolean NOT NULL DEFAULT true,
    ORDINAL             integer NOT NULL DEFAULT 0,
    SEARCH_TERMS        text
);

CREATE TABLE STATISTIC (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz NOT NULL DEFAULT now(),
    DATE_LAST_MODIFIED  timestamptz NOT NULL DEFAULT now(),
    OID_REFERENCE       bytea,
    OID_STATISTIC_TYPE  bytea,
    VALUE               bigint NOT NULL DEFAULT 0
);
CREATE INDEX STATISTIC_REFERENCE ON STATISTIC (OID_REFERENCE, DATE_RECORD_ADDED);

-- Bug numbers come from this sequence; numbers run from 101 to 999999.
CREATE SEQUENCE REFERENCE_ID_SEQUENCE START 1000 MINVALUE 101 MAXVALUE 999999;

CREATE TABLE BUG (
    OID                     bytea PRIMARY KEY,
    DATE_RECORD_ADDED       timestamptz,
    DATE_LAST_MODIFIED      timestamptz,
    DATE_BEGAN_STATUS       timestamptz,
    DATE_REPORTED           timestamptz,
    EXTERNAL_REPORTER_EMAIL varchar(100),
    IS_APPROVED             boolean NOT NULL DEFAULT false,
    IS_CLOSED               boolean NOT NULL DEFAULT false,
    OID_BUG_RELEASE         bytea,
    OID_FIX_RELEASE         bytea,
    OID_MODULE              bytea,
    OID_OWNER               bytea,
    OID_PRIORITY            bytea,
    OID_PROJECT             bytea,
    OID_REPORTER            bytea,
    OID_SEVERITY            bytea,
    OID_STATUS              bytea,
    REFERENCE_ID            integer NOT NULL UNIQUE,
    TIME_ESTIMATE           numeric,
    TITLE                   varchar(255),
    VOTES                   integer NOT NULL DEFAULT 0,
    TIME_SPENT              numeric,
    DATE_DUE                timestamptz
);
CREATE INDEX BUG_FIX_RELEASE ON BUG (OID_FIX_RELEASE);
CREATE INDEX BUG_OWNER ON BUG (OID_OWNER);
CREATE INDEX BUG_PROJECT ON BUG (OID_PROJECT);

-- One row per logged change; BUG_LOG ties it to each bug it concerns.
CREATE TABLE LOG (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz NOT NULL DEFAULT now(),
    DATE_LAST_MODIFIED  timestamptz NOT NULL DEFAULT now(),
    LOG_DATE            timestamptz,
    KEY                 varchar(255),
    NEW_VALUE           varchar(255),
    OLD_VALUE           varchar(255),
    OID_AUTHOR          bytea
);
CREATE INDEX LOG_AUTHOR ON LOG (OID_AUTHOR, LOG_DATE);

CREATE TABLE BUG_LOG (
    OID                 bytea NOT NULL DEFAULT decode(md5(random()::text || clock_timestamp()::text), 'hex') UNIQUE,
    DATE_RECORD_ADDED   timestamptz NOT NULL DEFAULT now(),
    DATE_LAST_MODIFIED  timestamptz NOT NULL DEFAULT now(),
    OID_BUG             bytea NOT NULL,
    OID_LOG             bytea NOT NULL REFERENCES LOG (OID) ON DELETE CASCADE,
    PRIMARY KEY (OID_BUG, OID_LOG)
);
CREATE INDEX BUG_LOG_LOG ON BUG_LOG (OID_LOG);

-- Notes of bugs. TEXT_SUMMARY is the full-text index of the note's text.
CREATE TABLE REPORT (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    REPORTER            varchar(255),
    CONTENT             text,
    OID_AUTHOR          bytea,
    OID_BUG             bytea,
    IS_STICKY           boolean NOT NULL DEFAULT false,
    IS_DRAFT            boolean NOT NULL DEFAULT false,
    IS_OBSOLETE         boolean NOT NULL DEFAULT false,
    IS_MARKDOWN         boolean NOT NULL DEFAULT false,
    TEXT_SUMMARY        tsvector GENERATED ALWAYS AS (to_tsvector('english', coalesce(CONTENT, ''))) STORED
);
CREATE INDEX REPORT_BUG ON REPORT (OID_BUG, DATE_RECORD_ADDED);
CREATE INDEX REPORT_AUTHOR ON REPORT (OID_AUTHOR, DATE_RECORD_ADDED);
CREATE INDEX REPORT_TEXT_SUMMARY ON REPORT USING gin (TEXT_SUMMARY);

-- Files of notes, each zipped; ZIP_DATA is read only on demand.
CREATE TABLE ATTACHMENT (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    ZIP_DATA            bytea,
    OID_NOTE            bytea,
    ORDINAL             integer NOT NULL DEFAULT 0
);
CREATE INDEX ATTACHMENT_NOTE ON ATTACHMENT (OID_NOTE, ORDINAL);

-- When each person last looked at each bug.
CREATE TABLE SUBSCRIPTION (
    OID                 bytea NOT NULL DEFAULT decode(md5(random()::text || clock_timestamp()::text), 'hex') UNIQUE,
    DATE_RECORD_ADDED   timestamptz NOT NULL DEFAULT now(),
    DATE_LAST_MODIFIED  timestamptz NOT NULL DEFAULT now(),
    OID_SUBSCRIBER      bytea NOT NULL,
    OID_ITEM            bytea NOT NULL,
    DATE_LAST_SEEN      timestamptz,
    UNIQUE (OID_SUBSCRIBER, OID_ITEM)
);

-- Saved searches and bug lists, and the sidebar groups holding them.
-- ARCHIVE_DATA holds keyed archives (binary property lists).
CREATE TABLE COLLECTION (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    OID_OWNER           bytea,
    ARCHIVE_DATA        bytea
);
CREATE INDEX COLLECTION_OWNER ON COLLECTION (OID_OWNER);

CREATE TABLE COLLECTION_GROUP (
    OID                 bytea PRIMARY KEY,
    DATE_RECORD_ADDED   timestamptz,
    DATE_LAST_MODIFIED  timestamptz,
    NAME                varchar(255),
    OID_OWNER           bytea,
    ORDINAL             integer NOT NULL DEFAULT 0,
    ARCHIVE_DATA        bytea
);
CREATE INDEX COLLECTION_GROUP_OWNER ON COLLECTION_GROUP (OID_OWNER);

-- The clients this database serves: schema version 5.
INSERT INTO VERSION (OID, BUNDLE_IDENTIFIER, SCHEMA_VERSION, IS_TEST_DATA, MIN_APP_VERSION, MAX_APP_VERSION)
VALUES (decode('00000000000000000000000000000001', 'hex'), 'com.varoworks.Zarvik', 5, false, '0', '999999');

COMMIT;
