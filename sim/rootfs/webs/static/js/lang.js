/* User interface texts: English. */
var lang = "en";
var langText = {
	"language": "English",
	"login": "Login",
	"password": "Password",
	"save": "Save",
	"reboot": "Reboot",
	"wireless": "Wireless"
};
