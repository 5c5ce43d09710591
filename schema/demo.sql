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
  ('ZADUZU', 'ZADUZU', 'Live Service Port', '7447'),
  ('ZADUZU', 'ZADUZU', 'WAIT PATIENT ORDER', '0'),
  ('ZADUZU', 'ZADUZU', 'USE DISEAPLAY', '1');

-- The clinic's panel list (with the institution number the content service
-- knows it by), and the rooms the panel shows.
INSERT INTO WQOPTION (SETUPROOM, SETUPUSER, SETUPSECT, SETUPVALUE) VALUES
  ('ZADUZU', 'ZADUZU', 'ZNPANEL IP0', 'TVPANEL'),
  ('ZADUZU', 'ZADUZU', 'ZNPANEL YOYANGNUM0', '12345678'),
  ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST0', 'R01'),
  ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST1', 'R02'),
  ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST2', 'R03'),
  ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST3', 'R04'),
  ('ZADUZU', 'TVPANEL', 'W VIEWHOLD', '1'),
  ('ZADUZU', 'TVPANEL', 'W COL', '2'),
  ('ZADUZU', 'TVPANEL', 'W ROW', '2'),
  ('ZADUZU', 'TVPANEL', 'W RESTIME', '1'),
  ('ZADUZU', 'TVPANEL', 'ADV TEXT', '"  미르온의원을 찾아 주셔서 감사합니다.  접수 후 잠시만 기다려 주세요.  "'),
  ('ZADUZU', 'TVPANEL', 'ADVF Color', '128'),
  ('ZADUZU', 'TVPANEL', 'ADVF Bold', '1'),
  ('ZADUZU', 'TVPANEL', 'JINF Color', '16777215'),
  ('ZADUZU', 'TVPANEL', 'JINF Bold', '1'),
  ('ZADUZU', 'TVPANEL', 'PATIF Bold', '1');

-- Each room's header shows the room's name, not its PCID: the PCID line is
-- off and the sub header line, one per treatment room in PCID order, is on.
-- Calls name the same rooms. Names and times are sized to be read across a
-- waiting room on a 1080p TV: the list font is 42 pt (56 px; the reception
-- time is drawn at half that, 28 px).
INSERT INTO WQOPTION (SETUPROOM, SETUPUSER, SETUPSECT, SETUPVALUE) VALUES
  ('ZADUZU', 'TVPANEL', 'W LIST', '0'),
  ('ZADUZU', 'TVPANEL', 'W SUBLIST', '1'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN0', '내과 진료실'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN1', '소아과 진료실'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN2', '가정의학과 진료실'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN3', '물리치료실'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN4', '주사실'),
  ('ZADUZU', 'TVPANEL', 'W SUBTEXT JIN5', '검사실'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN0', '6'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN1', '7'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN2', '9'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN3', '19'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN4', '24'),
  ('ZADUZU', 'TVPANEL', 'JINSOUND JIN5', '18'),
  ('ZADUZU', 'TVPANEL', 'SJINF Size', '28'),
  ('ZADUZU', 'TVPANEL', 'SJINF Color', '16777215'),
  ('ZADUZU', 'TVPANEL', 'SJINF Bold', '1'),
  ('ZADUZU', 'TVPANEL', 'PATILF Size', '42'),
  ('ZADUZU', 'TVPANEL', 'PATILF Color', '5255200'),
  ('ZADUZU', 'TVPANEL', 'PATILF Bold', '1'),
  ('ZADUZU', 'TVPANEL', 'PATIF Size', '22');

-- Two broadcast schedules of the panel, the afternoon one in use: a content
-- channel (its packages framed by the intro and closing clips), TV channel 9
-- through the HDTV receiver, and a video of the clinic's own from the share
-- folder.
INSERT INTO WQSCHMAIN (PCKEY, WQSMID, WQSMNAME, WQSMUSE) VALUES
  ('TVPANEL', 1, '오전 편성', 0),
  ('TVPANEL', 2, '오후 편성', 1);
INSERT INTO WQSCHSUB (PCKEY, WQSMID, WQSSSEQ, WQSSNAME, WQSSMODE, WQSSCHA, WQSSMIN, WQSSSEC) VALUES
  ('TVPANEL', 1, 1, '', 'TV', 11, 30, 0),
  ('TVPANEL', 1, 2, '건강정보', '채널', 1, 20, 0),
  ('TVPANEL', 1, 3, '', 'DVD', 3, 10, 0),
  ('TVPANEL', 1, 4, '', '(없음)', 0, 0, 30),
  ('TVPANEL', 2, 1, '건강정보', '채널', 0, 0, 12),
  ('TVPANEL', 2, 2, '', 'TV', 9, 0, 10),
  ('TVPANEL', 2, 3, 'clinic\welcome.mp4', 'FILE', 0, 0, 15);

-- A content channel and its packages (folders of the share's KOVA folder,
-- named by content code, minutes and seconds, as the rows' run times say),
-- in play order.
INSERT INTO WQLIBMAIN (PCKEY, WQLMID, WQLMNAME) VALUES ('TVPANEL', 1, '건강정보');
INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH, WQLSMIN, WQLSSEC) VALUES
  ('TVPANEL', 1, 1, '손 씻기', 'KOVA\1010010004', 0, 4),
  ('TVPANEL', 1, 2, '독감 예방', 'KOVA\1010020004', 0, 4),
  ('TVPANEL', 1, 3, '올바른 양치', 'KOVA\2020030004', 0, 4);

-- The content categories of the channel editor: level 1 (class 1) and level 2
-- (class 2: middle code + two-digit sub code, as in the package folder names).
INSERT INTO WQMULTICODE (WQCODECID, WQCODEMID, WQCODESID, WQCODENAME, WQVISIBLE) VALUES
  (1, 0, 1, '생활 건강', 1), (1, 0, 2, '구강 건강', 1), (1, 0, 3, '만성 질환', 1),
  (2, 1, 1, '위생', 1), (2, 2, 2, '양치', 1), (2, 3, 3, '혈압', 1);

-- Disease information clips.
INSERT INTO DISEAPLAYFILE (PLAYID, FILEID, FILENAME, MIN, SEC) VALUES
  (1, 101, '감기.mp4', 1, 30),
  (1, 102, '고혈압.mp4', 2, 0),
  (2, 201, '당뇨.mp4', 1, 45);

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
