/* User interface texts: Ελληνικά. */
var lang = "el";
var langText = {
	"language": "Ελληνικά",
	"login": "Σύνδεση",
	"password": "Κωδικός",
	"save": "Αποθήκευση",
	"reboot": "Επανεκκίνηση",
	"wireless": "Ασύρματο"
};
