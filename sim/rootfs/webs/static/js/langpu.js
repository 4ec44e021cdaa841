/* User interface texts: Português. */
var lang = "pu";
var langText = {
	"language": "Português",
	"login": "Entrar",
	"password": "Senha",
	"save": "Salvar",
	"reboot": "Reiniciar",
	"wireless": "Sem fio"
};
