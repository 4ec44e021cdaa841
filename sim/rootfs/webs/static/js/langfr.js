/* User interface texts: Français. */
var lang = "fr";
var langText = {
	"language": "Français",
	"login": "Connexion",
	"password": "Mot de passe",
	"save": "Enregistrer",
	"reboot": "Redémarrer",
	"wireless": "Sans fil"
};
