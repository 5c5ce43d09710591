-- Demo clinic: six treatment rooms, a reception desk, one waiting-room panel
-- and today's patients in every kind of wait. Dates are relative to today, so
-- the demo shows a live day whenever it is loaded.

INSERT INTO PCINFO (PCID, IPADDR, JINRYO) VALUES
  ('R01', '192.168.10.11', 1),
  ('R02', '192.168.10.12', 2),
  ('R03', '192.168.10.13', 3),
  ('R04', '192.168.10.14', 4),
  ('R05', '192.168.10.15', 5),
  ('R06', '192.168.10.16', 6),
  ('RECEPT', '192.168.10.2', 0),
  ('TVPANEL', '192.168.10.50', 0);

-- Clinic-wide options: the message server, the waiting order switch and the
-- disease clip switch.
INSERT INTO FOPTION (SETUPROOM, SETUPUSER, SETUPSECT, SETUPVALUE) VALUES
  ('ZADUZU', 'ZADUZU', 'ServerIP', '127.0.0.1'),
  ('ZADUZU', 'ZADUZU', 'ServerPort', '7447'),
  ('ZADUZU', 'ZADUZU', 'WAIT PATIENT ORDER', '0'),
  ('ZADUZU', 'ZADUZU', 'USE DISEAPLAY', '0');

-- The clinic's panel list.
INSERT INTO WQOPTION (SETUPROOM, SETUPUSER, SETUPSECT, SETUPVALUE) VALUES
  ('ZADUZU', 'ZADUZU', 'ZNPANEL IP0', 'TVPANEL');

INSERT INTO USERINFO (UNAME, DOCTOR) VALUES
  ('김원장', 1), ('이원장', 1), ('박간호', 0);

-- Today's receptions. Columns: room, name, minutes after 09:00, DESTSTAT,
-- WAITSECT. DESTSTAT 2 is in treatment; WAITSECT 1 emergency, 2 and 7
-- examination, 5 reservation, 8 on hold, 0 plain waiting.
DO $$
DECLARE
  y integer := extract(year FROM CURRENT_DATE)::integer;
  r record;
  id integer := 1000;
BEGIN
  FOR r IN SELECT * FROM (VALUES
      ('R01', '홍길동', 0, 2, 0),
      ('R01', '김철수', 5, 1, 0),
      ('R01', '이영희', 9, 1, 1),
      ('R01', '박민수', 12, 1, 5),
      ('R01', '최지우', 15, 1, 2),
      ('R01', '정하늘', 18, 1, 7),
      ('R01', '강보람', 21, 1, 8),
      ('R01', '조은비', 24, 1, 0),
      ('R02', '윤서준', 2, 2, 1),
      ('R02', '장예린', 7, 1, 0),
      ('R02', '임도윤', 11, 1, 5),
      ('R02', '한지민', 14, 1, 0),
      ('R03', '오세훈', 4, 1, 0),
      ('R03', '서지호', 8, 1, 2),
      ('R04', '신유나', 3, 2, 0),
      ('R05', '권나래', 6, 1, 8),
      ('R06', '황민재', 10, 1, 1)
    ) AS t(room, name, mins, deststat, waitsect)
  LOOP
    id := id + 1;
    EXECUTE format('INSERT INTO ROUTEO%s (ROUTEID, CNO, PATIENT, JSDATE, JSTIME, PROGID, DESTID, DESTSTAT, WAITSECT)
                    VALUES ($1, $2, $3, CURRENT_DATE, CURRENT_DATE + time ''09:00'' + $4 * interval ''1 minute'', 2, $5, $6, $7)', y)
      USING id, id + 50000, r.name, r.mins, r.room, r.deststat, r.waitsect;
    EXECUTE format('INSERT INTO ROUTEOETC%s (ROUTEID, USERWAIT) VALUES ($1, $2)', y)
      USING id, 100 - r.mins;
  END LOOP;
  -- Rows the panel must not show: finished, another program, yesterday.
  EXECUTE format('INSERT INTO ROUTEO%s VALUES (1901, 51901, ''완료환자'', CURRENT_DATE, CURRENT_DATE + time ''08:30'', 2, ''R01'', 3, 0)', y);
  EXECUTE format('INSERT INTO ROUTEO%s VALUES (1902, 51902, ''수납환자'', CURRENT_DATE, CURRENT_DATE + time ''08:40'', 1, ''R01'', 1, 0)', y);
  IF extract(doy FROM CURRENT_DATE) > 1 THEN
    EXECUTE format('INSERT INTO ROUTEO%s VALUES (1903, 51903, ''어제환자'', CURRENT_DATE - 1, CURRENT_DATE - 1 + time ''10:00'', 2, ''R01'', 1, 0)', y);
  END IF;
END $$;
