<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CKelvoWindowHandler</name>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Move</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <translation>&amp;Größe ändern</translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>Mi&amp;nimieren</translation>
    </message>
    <message>
        <source>Ma&amp;ximize</source>
        <translation>Ma&amp;ximieren</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>Kelvo</name>
    <message>
        <source>OLE initialization failed.  Make sure that the OLE libraries are the correct version.</source>
        <translation>Die OLE-Initialisierung ist fehlgeschlagen. Prüfen Sie, ob die OLE-Bibliotheken in der richtigen Version vorliegen.</translation>
    </message>
    <message>
        <source>Kelvo+</source>
        <translation>Kelvo+</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>TV</source>
        <translation>TV</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>Radio</translation>
    </message>
    <message>
        <source>Refresh </source>
        <translation>Neu laden </translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Program Guide</source>
        <translation>Programmführer</translation>
    </message>
    <message>
        <source>ON AIR</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>My Schedule</source>
        <translation>Meine Timer</translation>
    </message>
    <message>
        <source>Schedule Setting</source>
        <translation>Timer einstellen</translation>
    </message>
    <message>
        <source>Timer Edit</source>
        <translation>Timer bearbeiten</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Numerisch</translation>
    </message>
    <message>
        <source>Alphabetic</source>
        <translation>Alphabetisch</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>SAT</source>
        <translation>SAT</translation>
    </message>
    <message>
        <source>TP</source>
        <translation>TP</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>Provider</source>
        <translation>Anbieter</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Nearby Set-top-boxes (STB) List</source>
        <translation>Receiver (STB) in der Nähe</translation>
    </message>
    <message>
        <source>Connected (DRAVIK STB)</source>
        <translation>Verbunden (DRAVIK STB)</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Status of connected STB</source>
        <translation>Status des verbundenen Receivers</translation>
    </message>
    <message>
        <source>IP address (Enter manually)</source>
        <translation>IP-Adresse (manuell eingeben)</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Parental Password of your STB (to view Locked channels)</source>
        <translation>Jugendschutz-PIN Ihres Receivers (für gesperrte Sender)</translation>
    </message>
    <message>
        <source>Web server username</source>
        <translation>Benutzername des Webservers</translation>
    </message>
    <message>
        <source>Web server password</source>
        <translation>Passwort des Webservers</translation>
    </message>
    <message>
        <source>Stream to other device</source>
        <translation>An anderes Gerät streamen</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>No Information</source>
        <translation>Keine Informationen</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Broken Information</source>
        <translation>Fehlerhafte Informationen</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Setting saved</source>
        <translation>Einstellungen gespeichert</translation>
    </message>
    <message>
        <source>STB Setting</source>
        <translation>Receiver-Einstellungen</translation>
    </message>
    <message>
        <source>Need to set STB IP</source>
        <translation>Bitte die IP-Adresse des Receivers einstellen</translation>
    </message>
    <message>
        <source>Confirm to Delete</source>
        <translation>Löschen bestätigen</translation>
    </message>
    <message>
        <source>Do you want to delete this schedule?</source>
        <translation>Möchten Sie diesen Timer löschen?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Already running</source>
        <translation>Kelvo+ läuft bereits</translation>
    </message>
    <message>
        <source>Service Update Failure</source>
        <translation>Fehler beim Aktualisieren der Sender</translation>
    </message>
    <message>
        <source>Service update failed</source>
        <translation>Die Senderliste konnte nicht aktualisiert werden</translation>
    </message>
    <message>
        <source>Start Streaming Failure</source>
        <translation>Fehler beim Starten des Streams</translation>
    </message>
    <message>
        <source>Start streaming failed</source>
        <translation>Der Stream konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Not available state</source>
        <translation>Derzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>Now playing</source>
        <translation>Wird bereits wiedergegeben</translation>
    </message>
    <message>
        <source>Storage error</source>
        <translation>Speicherfehler</translation>
    </message>
    <message>
        <source>PIN Code error</source>
        <translation>Falscher PIN-Code</translation>
    </message>
    <message>
        <source>Stop Streaming Failure</source>
        <translation>Fehler beim Beenden des Streams</translation>
    </message>
    <message>
        <source>Stop streaming failed</source>
        <translation>Der Stream konnte nicht beendet werden</translation>
    </message>
    <message>
        <source>Set Schedule Failure</source>
        <translation>Fehler beim Setzen des Timers</translation>
    </message>
    <message>
        <source>Slot allocation fail</source>
        <translation>Kein freier Timer-Platz</translation>
    </message>
    <message>
        <source>Collision</source>
        <translation>Überschneidung mit einem anderen Timer</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Der Timer läuft gerade</translation>
    </message>
    <message>
        <source>Wrong value</source>
        <translation>Ungültiger Wert</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>%p %I:%M</source>
        <translation>%H:%M</translation>
    </message>
    <message>
        <source>%Y-%b-%d %a</source>
        <translation>%a %d.%m.%Y</translation>
    </message>
    <message>
        <source>%Y-%B-%d %A</source>
        <translation>%A, %d. %B %Y</translation>
    </message>
    <message>
        <source>The settings could not be written to disk. They stay in effect until Kelvo+ is closed.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden. Sie gelten, bis Kelvo+ beendet wird.</translation>
    </message>
    <message>
        <source>IP address (Enter manually): fill in all four numbers of the STB&apos;s address, or leave all four blank.</source>
        <translation>IP-Adresse (manuell eingeben): Geben Sie alle vier Zahlen der Adresse des Receivers ein, oder lassen Sie alle vier leer.</translation>
    </message>
    <message>
        <source>Stream to other device: fill in all four numbers of the device&apos;s IP address.</source>
        <translation>An anderes Gerät streamen: Geben Sie alle vier Zahlen der IP-Adresse des Geräts ein.</translation>
    </message>
    <message>
        <source>Stream to other device: the Port must be a number from 1 to 65535.</source>
        <translation>An anderes Gerät streamen: Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Type: choose Play or Recording.</source>
        <translation>Typ: Wählen Sie Wiedergabe oder Aufnahme.</translation>
    </message>
    <message>
        <source>Mode: choose Once, Daily or Weekly.</source>
        <translation>Modus: Wählen Sie Einmalig, Täglich oder Wöchentlich.</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>Nächster Sender</translation>
    </message>
    <message>
        <source>Previous channel</source>
        <translation>Vorheriger Sender</translation>
    </message>
    <message>
        <source>Louder</source>
        <translation>Lauter</translation>
    </message>
    <message>
        <source>Quieter</source>
        <translation>Leiser</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Pause or play</source>
        <translation>Pause/Wiedergabe</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Vollbild beenden</translation>
    </message>
    <message>
        <source>Next field or full screen</source>
        <translation>Nächstes Feld oder Vollbild</translation>
    </message>
    <message>
        <source>Channel list</source>
        <translation>Senderliste</translation>
    </message>
    <message>
        <source>Mini player</source>
        <translation>Miniplayer</translation>
    </message>
    <message>
        <source>Normal player</source>
        <translation>Normaler Player</translation>
    </message>
    <message>
        <source>Channel information</source>
        <translation>Senderinformationen</translation>
    </message>
    <message>
        <source>Guide grid</source>
        <translation>Programmraster</translation>
    </message>
    <message>
        <source>Now and next</source>
        <translation>Jetzt und danach</translation>
    </message>
    <message>
        <source>Search the guide</source>
        <translation>Programm durchsuchen</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Sort order</source>
        <translation>Sortierung</translation>
    </message>
    <message>
        <source>Channel group</source>
        <translation>Sendergruppe</translation>
    </message>
    <message>
        <source>Search channels</source>
        <translation>Sender suchen</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Vorheriger Tag</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Nächster Tag</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Sendungen</translation>
    </message>
    <message>
        <source>Timers</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Series recordings</source>
        <translation>Serienaufnahmen</translation>
    </message>
    <message>
        <source>%1, part %2 of 4</source>
        <translation>%1, Teil %2 von 4</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Loading guides %1 of %2</source>
        <translation>Programmdaten werden geladen: %1 von %2</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Danach</translation>
    </message>
    <message>
        <source>Title or description</source>
        <translation>Titel oder Beschreibung</translation>
    </message>
    <message>
        <source>No guide</source>
        <translation>Keine Programmdaten</translation>
    </message>
    <message>
        <source>%1 events found</source>
        <translation>%1 Sendungen gefunden</translation>
    </message>
    <message>
        <source>Remind me</source>
        <translation>Erinnern</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ansehen</translation>
    </message>
    <message>
        <source>On %1 at %2</source>
        <translation>Auf %1 um %2</translation>
    </message>
    <message>
        <source>Keep the screen on while watching</source>
        <translation>Bildschirm beim Ansehen eingeschaltet lassen</translation>
    </message>
    <message>
        <source>Remind me minutes before</source>
        <translation>Minuten vorher erinnern</translation>
    </message>
    <message>
        <source>Quick channel start</source>
        <translation>Schneller Senderwechsel</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Service List</source>
        <translation>Senderliste</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>This timer&apos;s times cannot be shown for editing.</source>
        <translation>Die Zeiten dieses Timers können nicht zum Bearbeiten angezeigt werden.</translation>
    </message>
    <message>
        <source>This timer ends before it starts, so its times cannot be shown for editing.</source>
        <translation>Dieser Timer endet, bevor er beginnt; seine Zeiten können daher nicht zum Bearbeiten angezeigt werden.</translation>
    </message>
    <message>
        <source>Select Service</source>
        <translation>Sender wählen</translation>
    </message>
    <message>
        <source> Hour</source>
        <translation> Std.</translation>
    </message>
    <message>
        <source> Min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 Min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1~%2 / %3 Min</source>
        <translation>%1~%2 / %3 Min.</translation>
    </message>
    <message>
        <source>%1~%2(%3 %4 %5 Mins)</source>
        <translation>%1~%2 (%3 %4 %5 Min.)</translation>
    </message>
    <message>
        <source>Hour </source>
        <translation>Std.</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Std.</translation>
    </message>
    <message>
        <source>Language (takes effect at the next start)</source>
        <translation>Sprache (gilt ab dem nächsten Start)</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systemsprache</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Resolution (%1x%2), Frame rate (%3), Aspect (%4)
Video (%5 - Video), Audio (%6 - Audio)</source>
        <translation>Auflösung (%1x%2), Bildrate (%3), Format (%4)
Video (%5 - Video), Audio (%6 - Audio)</translation>
    </message>
    <message>
        <source>Go to a channel by its number</source>
        <translation>Sender über seine Nummer wählen</translation>
    </message>
    <message>
        <source>Go to the typed channel now</source>
        <translation>Zum eingegebenen Sender wechseln</translation>
    </message>
    <message>
        <source>Forget the typed channel number</source>
        <translation>Eingegebene Sendernummer verwerfen</translation>
    </message>
    <message>
        <source>Back to live</source>
        <translation>Zurück zum Live-Bild</translation>
    </message>
    <message>
        <source>Events found</source>
        <translation>Gefundene Sendungen</translation>
    </message>
    <message>
        <source>Two hours earlier</source>
        <translation>Zwei Stunden früher</translation>
    </message>
    <message>
        <source>Two hours later</source>
        <translation>Zwei Stunden später</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>No channel</source>
        <translation>Kein Sender</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>%1 behind live</source>
        <translation>%1 zeitversetzt</translation>
    </message>
    <message>
        <source>The pause buffer is full: playing live again</source>
        <translation>Der Pausenpuffer ist voll: Es läuft wieder live</translation>
    </message>
    <message>
        <source>The disk is full: playing live again</source>
        <translation>Der Datenträger ist voll: Es läuft wieder live</translation>
    </message>
    <message>
        <source>This stream cannot be paused while live</source>
        <translation>Dieser Stream kann live nicht angehalten werden</translation>
    </message>
    <message>
        <source>Pause buffer (MB)</source>
        <translation>Pausenpuffer (MB)</translation>
    </message>
    <message>
        <source>Sound and subtitles</source>
        <translation>Ton und Untertitel</translation>
    </message>
    <message>
        <source>Next sound track</source>
        <translation>Nächste Tonspur</translation>
    </message>
    <message>
        <source>Next subtitles</source>
        <translation>Nächste Untertitel</translation>
    </message>
    <message>
        <source>Timer Conflict</source>
        <translation>Timer-Konflikt</translation>
    </message>
    <message>
        <source>This timer conflicts with %1: the box has no tuner free for it. Save it anyway?</source>
        <translation>Dieser Timer überschneidet sich mit %1: Der Receiver hat dafür keinen freien Tuner. Trotzdem speichern?</translation>
    </message>
    <message>
        <source>It collides with %1.</source>
        <translation>Er überschneidet sich mit %1.</translation>
    </message>
    <message>
        <source>conflicts with another timer</source>
        <translation>überschneidet sich mit einem anderen Timer</translation>
    </message>
    <message>
        <source>%1 on %2 at %3</source>
        <translation>%1 auf %2 am %3</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 am %2</translation>
    </message>
    <message>
        <source>Tuners</source>
        <translation>Tuner</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>%1, audio description</source>
        <translation>%1, Audiodeskription</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Spur %1</translation>
    </message>
    <message>
        <source>%1, teletext</source>
        <translation>%1, Videotext</translation>
    </message>
    <message>
        <source>No other tracks</source>
        <translation>Keine weiteren Spuren</translation>
    </message>
    <message>
        <source>Preferred sound languages</source>
        <translation>Bevorzugte Tonsprachen</translation>
    </message>
    <message>
        <source>Subtitle language</source>
        <translation>Untertitelsprache</translation>
    </message>
    <message>
        <source>Wake box</source>
        <translation>Receiver wecken</translation>
    </message>
    <message>
        <source>STB offline — retrying</source>
        <translation>Receiver offline — neuer Versuch</translation>
    </message>
    <message>
        <source>STB hardware address</source>
        <translation>Hardware-Adresse des Receivers (MAC)</translation>
    </message>
</context>
</TS>
