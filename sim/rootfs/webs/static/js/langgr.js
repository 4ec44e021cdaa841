/* User interface texts: Deutsch. */
var lang = "gr";
var langText = {
	"language": "Deutsch",
	"login": "Anmelden",
	"password": "Passwort",
	"save": "Speichern",
	"reboot": "Neustart",
	"wireless": "WLAN"
};
